#pragma once

// Four-character codes of the private message and private chat windows: the requests they post
// and the notices they take. Engine codes (H_...) are in engine/HLMessages.h.

#include "kit/FourCC.h"
#include "kit/Message.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace chatmsg {

// To the application.
constexpr uint32_t kSendMessage = kit::FourCC("SMSM");         // MessageInput
constexpr uint32_t kOpenConversation = kit::FourCC("MSCM");    // OpenConversation
constexpr uint32_t kConversationClosed = kit::FourCC("MCLM");  // ConversationClosed
// A private message the user wrote (UTF-8).
struct MessageInput {
    uint16_t userId = 0;
    std::string text;
    // HUserList::WindowId of the window that waits to hear whether the server took it (it gets
    // MSG_REQUEST_DONE back); 0 when nobody waits.
    int64_t window = 0;
};
// A conversation window with a user, opened or brought to the front.
struct OpenConversation {
    uint16_t userId = 0;
    std::string text;       // shown first, as a window showed it (UTF-8)
    std::string nick;       // for a sender the user list does not hold (yet)
    bool incoming = false;  // opened by a message that came in
};
struct ConversationClosed {
    int64_t window = 0;  // HUserList::WindowId of the window
    uint16_t userId = 0;
};
constexpr uint32_t kSendPrvChat = kit::FourCC("PCSM");      // hl::PrivateChatSend
constexpr uint32_t kInviteToPrvChat = kit::FourCC("PLCI");  // hl::PrivateChatInvite
constexpr uint32_t kPrvChatClosed = kit::FourCC("PCDL");    // PrvChatClosed
struct PrvChatClosed {
    int64_t window = 0;  // HUserList::WindowId of the window
    uint32_t room = 0;
};
constexpr uint32_t kSoundChat = kit::FourCC("SDCH");
constexpr uint32_t kSoundMessage = kit::FourCC("SDSM");
constexpr uint32_t kSoundUserLogin = kit::FourCC("SDLI");
constexpr uint32_t kSoundUserLogout = kit::FourCC("SDLO");
// The user's answer to the server's agreement.
constexpr uint32_t kAgree = kit::FourCC("AGRY");
constexpr uint32_t kDisagree = kit::FourCC("AGRN");

// From the application to a private chat window: H_PRVCHAT_TEXT_RECEIVED of its room.
constexpr uint32_t kPrvChatText = kit::FourCC("PCRE");  // hl::ChatReceived
// From the main window to a conversation window: its user left the server.
constexpr uint32_t kUserLoggedOut = kit::FourCC("MLOG");  // "nick" (UTF-8)
// From the preferences: fonts and colours changed.
constexpr uint32_t kStyleChanged = kit::FourCC("MSEF");
// Periodic toolbar button update: "name".
constexpr uint32_t kUpdateToolbarButton = kit::FourCC("MUTB");

// Window-internal commands.
constexpr uint32_t kReply = kit::FourCC("MERM");
constexpr uint32_t kPrvChatInput = kit::FourCC("PCIC");
constexpr uint32_t kMessageMember = kit::FourCC("PRSS");
constexpr uint32_t kMemberInfo = kit::FourCC("PRGI");
constexpr uint32_t kChangeTopic = kit::FourCC("PCHT");
constexpr uint32_t kJoin = kit::FourCC("MJOI");
constexpr uint32_t kDecline = kit::FourCC("MREF");

// An integer field, whatever width the sender gave it (user ids arrive as int16 from some
// events and as int32 from others); fallback when absent.
inline int64_t IntField(const kit::Message& message, std::string_view name, int64_t fallback = 0)
{
    int16_t i16;
    int32_t i32;
    int64_t i64;
    int8_t i8;
    if (message.FindInt32(name, &i32)) return i32;
    if (message.FindInt16(name, &i16)) return i16;
    if (message.FindInt64(name, &i64)) return i64;
    if (message.FindInt8(name, &i8)) return i8;
    return fallback;
}

// A private chat id: unsigned 32 bits on the wire (some servers pick random ones), carried as
// the bit pattern of an int32 field.
inline uint32_t ChatRef(const kit::Message& message)
{
    return uint32_t(IntField(message, "pcref"));
}

// A 16-bit user id or icon number: the wire's unsigned value, whichever signed width held it.
inline uint16_t Word(const kit::Message& message, std::string_view name)
{
    return uint16_t(IntField(message, name));
}

}  // namespace chatmsg
