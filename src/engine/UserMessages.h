#pragma once

// Typed bodies of the commands and events about users, public chat, private messages, the
// agreement and one's own access. Every text here is UTF-8: the engine converts from and to
// the server's encoding.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

// One user as a user list (300), a change (301) or a private chat's member list shows it.
struct User {
    uint16_t id = 0;  // the server's id of the user, unique while it is connected
    uint16_t icon = 0;
    uint16_t flags = 0;  // status flags (kUserFlagAway, kUserFlagAdmin, ...): the nick's colour
    std::string nick;    // at most kMaxNickLength wire bytes
    bool operator==(const User&) const = default;
};

// --- Commands ---
struct SendChat {  // H_SEND_CHAT
    std::string text;
    bool emote = false;  // an action line (sent with the emote option)
};
struct SendPrivateMessage {  // H_SEND_MESSAGE
    uint16_t userId = 0;
    std::string text;
};
// H_KICK_USER, MSG_KICK_USER, H_BAN_USER (kick and ban), MSG_USER_GET_INFO.
struct UserTarget {
    uint16_t userId = 0;
};
struct ChangeUser {  // H_CHANGE_USER: one's own nick and icon
    std::string nick;
    uint16_t icon = 0;
};
// H_AGREE takes no body.

// --- Events ---
struct UserList {  // H_USER_ADDED, to the main window: the users in the server's order
    std::vector<User> users;
};
struct UserChanged {  // H_USER_CHANGED: a user came or changed
    User user;
};
struct UserLeft {  // H_USER_REMOVED, to the main window
    uint16_t userId = 0;
};
// A chat line: H_CHAT_RECEIVED for the public chat, H_PRVCHAT_TEXT_RECEIVED for a private
// chat room (room != 0). The text is as the server wrote it, never empty.
struct ChatReceived {
    uint32_t room = 0;
    std::string text;
    // An action line: the view writes it as "*** NICK text" with the sender's nick when the
    // server names the sender, unless the server has written the line so already.
    bool emote = false;
    std::optional<uint16_t> senderId;
    std::optional<std::string> senderNick;
};
struct PrivateMessage {  // H_MESSAGE_RECEIVED
    uint16_t senderId = 0;
    std::string senderNick;
    std::string text;
};
// H_SEND_CHAT as an event: a message from the server itself, or its broadcast to everyone.
struct ServerMessage {
    std::string text;
    bool broadcast = false;
};
struct AgreementReceived {  // H_AGREEMENT_RECEIVED
    std::string text;
    // The server waits for the answer (H_AGREE, or H_DISCONNECT to refuse).
    bool awaitsAnswer = false;
};
struct UserInfoReceived {  // H_USER_INFO_RECEIVED: line feeds, whole
    std::string nick;
    std::string info;
};
struct UserAccess {  // MSG_USER_ACCESS (354): AccessBits::Word()
    uint64_t access = 0;
};
// MSG_LOGGED_IN takes no body.

}  // namespace hl
