#pragma once

#include "engine/AccessBits.h"
#include "engine/EngineContext.h"
#include "engine/UserMessages.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace hl {

// Users, public chat and private messages: the user list and its changes, chat lines in and
// out, messages, user information, kick and ban, one's own nick and icon, the agreement and
// its answer, and the access bits the server grants. Texts go out and come in as UTF-8.
class UsersHandler {
public:
    explicit UsersHandler(EngineContext context) : m_context(context) {}

    // --- Commands ---
    void GetUserList();
    void SendChat(const hl::SendChat& command);
    void SendPrivateMessage(const hl::SendPrivateMessage& command);
    void GetUserInfo(const UserTarget& command);
    void Kick(const UserTarget& command);
    void KickAndBan(const UserTarget& command);
    void ChangeUser(const hl::ChangeUser& command);
    // H_AGREE: 121 with the nick, icon and options; an older server never asked for it.
    void Agree();

    // --- The session's part ---
    // The nick (wire encoding) and icon the login named: what 121 and 304 say from then on.
    void SetOwnUser(std::string wireNick, uint16_t icon);
    // The login asked for the agreement to be answered without the user (the terminal client).
    void SetAgreeByItself(bool agree) { m_agreeByItself = agree; }
    // 121 (agreed) or 304 (user info) with the current nick, icon and options.
    void SendUserState(uint16_t type);
    // The login reply has come: an agreement that came ahead of it is answered or shown now.
    void LoginAccepted();
    // A new connection, or a refused login: nothing the last one said stays.
    void ForgetEarlyAgreement();
    void ForgetAccess() { m_hasAccess = false; }
    std::optional<AccessBits> Access() const;
    // The user list is empty: the connection has gone.
    void RemoveAllUsers();

    // --- Received: pushed transactions and replies ---
    void ReceiveUserList(std::span<const uint8_t> transaction);     // reply to 300
    void ReceiveUserChanged(std::span<const uint8_t> transaction);  // 301
    void ReceiveUserLeft(std::span<const uint8_t> transaction);     // 302
    void ReceiveChat(std::span<const uint8_t> transaction);         // 106
    void ReceiveMessage(std::span<const uint8_t> transaction);      // 104
    // 109; loginPending: the login reply, which brings the server's version, is still to come.
    void ReceiveAgreement(std::span<const uint8_t> transaction, bool loginPending);
    void ReceiveUserInfo(std::span<const uint8_t> transaction);   // reply to 303
    void ReceiveSelfInfo(std::span<const uint8_t> transaction);   // 354
    void ReceiveBroadcast(std::span<const uint8_t> transaction);  // 355

private:
    // A 109: its text (wire encoding), or none (no text, or the server's no-agreement field).
    struct Agreement {
        std::string text;
        bool none = true;
    };
    // What the later-server requests (121, 304) carry; the nick is in the wire encoding.
    struct OwnUser {
        std::string nick;
        uint16_t icon = 0;
    };

    // Shows the agreement, or answers at once when there is none to show; 121 goes only to
    // servers of kUserOptionsVersion and later.
    void AnswerAgreement(const Agreement& agreement);
    // The options bits of 121 and 304 from the settings, and the automatic response text.
    uint16_t UserOptions(std::string* autoResponse) const;
    // A received text or nick as the windows show it: UTF-8, line feeds.
    std::string Shown(std::string wire) const;
    std::string ShownNick(std::string_view wire) const;
    // A text typed in UTF-8 as the server takes it: its encoding, returns.
    std::string Wire(std::string_view text) const;

    EngineContext m_context;
    mutable std::mutex m_lock;  // m_own and m_earlyAgreement
    OwnUser m_own;
    // An agreement that came before the login reply waits here for the server's version.
    std::optional<Agreement> m_earlyAgreement;
    std::atomic<bool> m_agreeByItself{false};
    std::atomic<bool> m_hasAccess{false};
    std::atomic<uint64_t> m_access{0};
};

}  // namespace hl
