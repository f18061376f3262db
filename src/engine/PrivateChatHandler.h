#pragma once

#include "engine/EngineContext.h"
#include "engine/HLTask.h"
#include "engine/PrivateChatMessages.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>

namespace hl {

// Private chat rooms: creating one with a user, joining, inviting, declining, leaving, text
// and topic, and the server's news of members and topics. It keeps no room state but the
// joins that wait for their member lists; the application knows which rooms are open.
class PrivateChatHandler {
public:
    explicit PrivateChatHandler(EngineContext context) : m_context(context) {}

    // Requests.
    void Create(const PrivateChatCreate& command);
    void Join(const PrivateChatJoin& command);
    void Invite(const PrivateChatInvite& command);
    void Decline(const PrivateChatRoom& command);
    void Leave(const PrivateChatRoom& command);
    void Send(const PrivateChatSend& command);
    void SetTopic(const PrivateChatTopic& command);

    // The replies to a create (112) and a join (115), and what the server pushes: an
    // invitation (113), a member that came or changed (117), one that left (118), a topic (119).
    void ReceiveCreated(std::span<const uint8_t> transaction);
    void ReceiveMembers(std::span<const uint8_t> transaction);
    void ReceiveInvitation(std::span<const uint8_t> transaction);
    void ReceiveMemberChanged(std::span<const uint8_t> transaction);
    void ReceiveMemberLeft(std::span<const uint8_t> transaction);
    void ReceiveTopic(std::span<const uint8_t> transaction);
    // A refused join: true when it was a rejoin, told to the application (no alert then).
    bool JoinFailed(uint32_t id, const std::string& reason);

    // The joins that wait (under the list lock): all dropped at a connect, one dropped when its
    // request failed, and counted.
    void Clear();
    void Drop(const HLTASK& task);
    size_t PendingCount() const;

private:
    // A join that waits for its member list.
    struct PendingJoin {
        uint32_t room;
        uint32_t id;
        bool rejoin = false;
    };

    // A member's nick as the windows show it: cut to the longest nick kept, in UTF-8.
    std::string ShownNick(std::string_view wire) const;

    EngineContext m_context;
    std::list<PendingJoin> m_joins;
};

}  // namespace hl
