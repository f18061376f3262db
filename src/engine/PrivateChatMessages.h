#pragma once

// Typed bodies of the private chat commands and of the events the engine posts for them. A
// room is the server's chat reference (unsigned 32 bits; some servers pick random ones).
// Every text is UTF-8, the members' nicks too: the engine converts from and to the server's
// encoding. A room's line comes as hl::ChatReceived (engine/UserMessages.h).

#include "engine/UserMessages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

// --- Commands ---
struct PrivateChatCreate {  // H_PRVCHAT_CREATE: a new room with one user
    uint16_t userId = 0;
};
struct PrivateChatJoin {  // H_PRVCHAT_JOIN
    uint32_t room = 0;
    // A room still shown from before a reconnect: no H_PRVCHAT_JOINED, and a refusal is
    // MSG_PRVCHAT_REJOIN_FAILED instead of an alert.
    bool rejoin = false;
};
struct PrivateChatInvite {  // H_PRVCHAT_INVITE
    uint32_t room = 0;
    uint16_t userId = 0;
};
// H_PRVCHAT_DECLINE, H_PRVCHAT_LEAVE; as an event H_PRVCHAT_JOINED.
struct PrivateChatRoom {
    uint32_t room = 0;
};
struct PrivateChatSend {  // H_SEND_PRVCHAT
    uint32_t room = 0;
    std::string text;
};
// H_PRVCHAT_SET_TOPIC; as an event H_PRVCHAT_TOPIC_CHANGED (never with an empty topic).
struct PrivateChatTopic {
    uint32_t room = 0;
    std::string topic;
};

// --- Events ---
// H_PRVCHAT_USER_LIST: the members in reply order.
struct PrivateChatMembers {
    uint32_t room = 0;
    std::vector<User> members;
    // The user's own id, when the reply says it (the creator of a room is listed first).
    std::optional<uint16_t> self;
    std::optional<std::string> topic;
};
struct PrivateChatMemberChanged {  // H_PRVCHAT_USER_CHANGED: a member came or changed
    uint32_t room = 0;
    User member;
};
struct PrivateChatMemberLeft {  // H_PRVCHAT_USER_LEFT
    uint32_t room = 0;
    uint16_t userId = 0;
};
struct PrivateChatInvitation {  // MSG_PRVCHAT_INVITATION ('SDIV' comes first)
    uint32_t room = 0;
    uint16_t inviterId = 0;
    std::string inviterNick;
};
struct PrivateChatRejoinFailed {  // MSG_PRVCHAT_REJOIN_FAILED: no alert is raised for it
    uint32_t room = 0;
    std::string text;  // the server's reason
};

}  // namespace hl
