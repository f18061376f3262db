#pragma once

// Four-character codes that the main window and the application exchange: the main window's
// commands and the requests it posts to the application. Engine codes are in
// engine/HLMessages.h, those of the message and private chat windows in chat/ChatMessages.h.

#include "kit/FourCC.h"

#include <cstdint>
#include <string>

namespace appmsg {

// Main window commands (toolbar, menus, user list).
constexpr uint32_t kConnectWindow = kit::FourCC("MCON");
constexpr uint32_t kDisconnect = kit::FourCC("MDIC");  // also to the application
constexpr uint32_t kSendMessage = kit::FourCC("CHSM");
constexpr uint32_t kCreatePrvChat = kit::FourCC("UWCC");  // to the application: hl::UserTarget
constexpr uint32_t kNews = kit::FourCC("MNEW");
constexpr uint32_t kFiles = kit::FourCC("UWFQ");
constexpr uint32_t kTasks = kit::FourCC("MFTR");
constexpr uint32_t kTracker = kit::FourCC("UWTR");
constexpr uint32_t kAccounts = kit::FourCC("MACC");
constexpr uint32_t kBroadcast = kit::FourCC("MBRD");
constexpr uint32_t kUserInfo = kit::FourCC("UWGI");  // to the application: hl::UserTarget
constexpr uint32_t kKick = kit::FourCC("MKIU");
constexpr uint32_t kBan = kit::FourCC("MBAN");
constexpr uint32_t kOpenDownloads = kit::FourCC("MODF");
constexpr uint32_t kPreferences = kit::FourCC("UWPR");
constexpr uint32_t kAddBookmark = kit::FourCC("MWAB");
constexpr uint32_t kRescanBookmarks = kit::FourCC("MREC");
constexpr uint32_t kEditBookmarks = kit::FourCC("MEBK");
constexpr uint32_t kBookmark = kit::FourCC("CBKM");      // "name"
constexpr uint32_t kChatInput = kit::FourCC("CHIC");     // to the application: ChatInput
constexpr uint32_t kCloseWindows = kit::FourCC("MCLW");  // a new connection begins
constexpr uint32_t kStyleChanged = kit::FourCC("MSEF");  // fonts or colours changed

// A line of the public chat the user typed (UTF-8), for the engine's H_SEND_CHAT.
struct ChatInput {
    std::string text;
    bool emote = false;  // an action line ("/me")
};

// To the application.
constexpr uint32_t kConnectRequest = kit::FourCC("CCRM");  // Bookmark (store/BookmarkFile.h)
constexpr uint32_t kSetNickAndIcon = kit::FourCC("MSTC");  // "nick", "icon" int32
constexpr uint32_t kReloadIcons = kit::FourCC("MRES");

// Sounds the main window asks for.
constexpr uint32_t kSoundNick = kit::FourCC("SDNT");
constexpr uint32_t kSoundUserLogin = kit::FourCC("SDLI");
constexpr uint32_t kSoundUserLogout = kit::FourCC("SDLO");
constexpr uint32_t kSoundServerMessage = kit::FourCC("SDSM");
// Sounds the application chooses for engine events: a chat line, the server's welcome.
constexpr uint32_t kSoundChat = kit::FourCC("SDCH");
constexpr uint32_t kSoundLoggedIn = kit::FourCC("SDLD");

}  // namespace appmsg
