#pragma once

// Codes of the messages between the engine and the rest of the program. The engine codes are
// the 0x101 series; requests of the windows and reports of the engine use four-character
// codes. The field names each message carries are listed beside it.

#include "kit/FourCC.h"

#include <cstdint>

// --- Commands the engine handles (posted to the engine's looper) ---

// The session's bodies are in engine/SessionMessages.h.
constexpr uint32_t H_CONNECT = 0x101;                             // hl::ConnectRequest
constexpr uint32_t MSG_CERTIFICATE_ANSWER = kit::FourCC("CCRA");  // hl::CertificateAnswer
constexpr uint32_t H_LOGIN = 0x104;                               // hl::LoginRequest
constexpr uint32_t H_SEND_CHAT = 0x109;                           // hl::SendChat
constexpr uint32_t H_FILE_LIST_REQUEST = 0x110;                   // hl::FileListRequest
constexpr uint32_t H_SEND_MESSAGE = 0x112;                        // hl::SendPrivateMessage
// Private chat commands carry the bodies of engine/PrivateChatMessages.h, news commands those of
// engine/NewsMessages.h; a command without its body changes nothing.
constexpr uint32_t H_SEND_PRVCHAT = 0x115;           // hl::PrivateChatSend
constexpr uint32_t H_PRVCHAT_CREATE = 0x116;         // hl::PrivateChatCreate
constexpr uint32_t H_PRVCHAT_LEAVE = 0x122;          // hl::PrivateChatRoom
constexpr uint32_t H_PRVCHAT_INVITE = 0x123;         // hl::PrivateChatInvite
constexpr uint32_t H_NEWS_FILE_REQUEST = 0x126;      // no body
constexpr uint32_t H_POST_NEWS = 0x127;              // hl::NewsPost
constexpr uint32_t H_NEWS_DIR_REQUEST = 0x129;       // hl::NewsFolderRequest
constexpr uint32_t H_NEWS_CATEGORY_REQUEST = 0x131;  // hl::NewsCategoryRequest
constexpr uint32_t H_NEWS_ARTICLE_REQUEST = 0x133;   // hl::NewsArticleRequest
constexpr uint32_t H_POST_THREAD = 0x135;            // hl::NewsArticlePost
constexpr uint32_t H_NEWS_CREATE_FOLDER = 0x136;     // hl::NewsCreate
constexpr uint32_t H_NEWS_CREATE_CATEGORY = 0x137;   // hl::NewsCreate
constexpr uint32_t H_NEWS_DELETE_THREAD = 0x138;     // hl::NewsArticleDelete
constexpr uint32_t H_NEWS_DELETE_CATEGORY = 0x139;   // hl::NewsCategoryDelete
constexpr uint32_t H_KICK_USER = 0x140;              // hl::UserTarget
constexpr uint32_t H_BAN_USER = 0x141;               // hl::UserTarget (kicked and banned)
constexpr uint32_t H_CHANGE_USER = 0x142;            // hl::ChangeUser
constexpr uint32_t H_MAKE_FOLDER = 0x143;            // hl::NewFolder
constexpr uint32_t H_FILE_INFO_REQUEST = 0x144;      // hl::FileInfoRequest
constexpr uint32_t H_DELETE_FILE = 0x145;            // hl::FileDelete
constexpr uint32_t H_MOVE_FILE = 0x152;              // hl::FileMove
constexpr uint32_t H_PRVCHAT_JOIN = 0x153;           // hl::PrivateChatJoin
constexpr uint32_t H_PRVCHAT_DECLINE = 0x154;        // hl::PrivateChatRoom
constexpr uint32_t H_PRVCHAT_SET_TOPIC = 0x155;      // hl::PrivateChatTopic
constexpr uint32_t H_DISCONNECT = 0x1020;            // none
// The user agreed to the server's agreement: 121 with the nick, icon and options of the login
// (servers of kUserOptionsVersion and later only; older ones are sent nothing).
constexpr uint32_t H_AGREE = 0x157;  // none

// Transfer requests, with the bodies of engine/FileMessages.h.
constexpr uint32_t MSG_FILE_GET = kit::FourCC("FGFM");       // hl::FileGet (202)
constexpr uint32_t MSG_FOLDER_GET = kit::FourCC("FGFO");     // hl::FolderGet (210)
constexpr uint32_t MSG_FILE_PUT = kit::FourCC("FPFM");       // hl::FilePut (203)
constexpr uint32_t MSG_FOLDER_PUT = kit::FourCC("FPFO");     // hl::FolderPut (213)
constexpr uint32_t MSG_KICK_USER = kit::FourCC("MKIU");      // hl::UserTarget
constexpr uint32_t MSG_USER_GET_INFO = kit::FourCC("UWGI");  // hl::UserTarget (303)

// Accounts and the administrator's broadcast, with the bodies of engine/AccountMessages.h; each
// may carry a ticket (see 'RQDN'), which is how a window hears of a refusal or of a server that
// does not answer.
constexpr uint32_t MSG_ACCOUNT_LIST = kit::FourCC("ALST");    // no body (348)
constexpr uint32_t MSG_ACCOUNT_GET = kit::FourCC("AGET");     // hl::AccountGet (352)
constexpr uint32_t MSG_ACCOUNT_NEW = kit::FourCC("ANEW");     // hl::AccountNew (350)
constexpr uint32_t MSG_ACCOUNT_SET = kit::FourCC("ASET");     // hl::AccountSet (353)
constexpr uint32_t MSG_ACCOUNT_DELETE = kit::FourCC("ADEL");  // hl::AccountDelete (351)
constexpr uint32_t MSG_BROADCAST = kit::FourCC("BCST");       // hl::Broadcast (355)

// --- Events the engine posts ---
// To the application unless marked otherwise. The bodies of the users, chat and messages
// events are in engine/UserMessages.h. H_SEND_CHAT (0x109) also comes back as an event: a
// message from the server itself or its broadcast, hl::ServerMessage.

constexpr uint32_t H_CONNECTED = 0x103;                             // hl::Connected
constexpr uint32_t MSG_CERTIFICATE_QUESTION = kit::FourCC("ECRQ");  // hl::CertificateQuestion
constexpr uint32_t H_CHAT_RECEIVED = 0x105;                         // hl::ChatReceived (room 0)
constexpr uint32_t H_MESSAGE_RECEIVED = 0x106;                      // hl::PrivateMessage
constexpr uint32_t H_PRVCHAT_TEXT_RECEIVED = 0x107;                 // hl::ChatReceived of a room
constexpr uint32_t H_AGREEMENT_RECEIVED = 0x108;                    // hl::AgreementReceived
constexpr uint32_t H_PRVCHAT_JOINED = 0x113;                        // hl::PrivateChatRoom
constexpr uint32_t H_PRVCHAT_USER_LIST = 0x114;                     // hl::PrivateChatMembers
constexpr uint32_t H_USER_INFO_RECEIVED = 0x118;                    // hl::UserInfoReceived
constexpr uint32_t H_PRVCHAT_USER_CHANGED = 0x119;                  // hl::PrivateChatMemberChanged
constexpr uint32_t H_PRVCHAT_USER_LEFT = 0x120;                     // hl::PrivateChatMemberLeft
constexpr uint32_t H_SERVER_VERSION_RECEIVED = 0x124;               // hl::ServerIdentity
// hl::FileList, in the server's order. A listing the server refused or left unanswered:
// hl::FileListFailed (not posted for the keep-alive, index 0).
constexpr uint32_t H_FILE_LIST_RECEIVED = 0x125;
constexpr uint32_t MSG_FILE_LIST_FAILED = kit::FourCC("EFLF");
constexpr uint32_t H_NEWS_FILE_RECEIVED = 0x128;      // hl::FlatNews
constexpr uint32_t H_NEWS_FOLDER_RECEIVED = 0x130;    // hl::NewsFolder, posted also with no entry
constexpr uint32_t H_NEWS_CATEGORY_RECEIVED = 0x132;  // hl::NewsArticleList
constexpr uint32_t H_NEWS_ARTICLE_RECEIVED = 0x134;   // hl::NewsArticle
constexpr uint32_t H_NEWS_POSTED = 0x146;             // main window: hl::FlatNews
constexpr uint32_t H_USER_ADDED = 0x147;              // main window: hl::UserList, never empty
constexpr uint32_t H_USER_CHANGED = 0x149;            // hl::UserChanged
constexpr uint32_t H_USER_REMOVED = 0x150;            // main window: hl::UserLeft
constexpr uint32_t H_PRVCHAT_TOPIC_CHANGED = 0x156;   // hl::PrivateChatTopic

// Windows the engine asks the application to open (the engine never opens one itself).
// A file information reply: hl::FileInfo.
constexpr uint32_t MSG_FILE_INFO_RECEIVED = kit::FourCC("EFIN");
// An invitation into another user's private chat (only while "refusechat" is off; 'SDIV' comes
// first): hl::PrivateChatInvitation. Answer with H_PRVCHAT_JOIN or H_PRVCHAT_DECLINE.
constexpr uint32_t MSG_PRVCHAT_INVITATION = kit::FourCC("EINV");
// A rejoin (a room taken up again after a reconnect) that the server refused:
// hl::PrivateChatRejoinFailed. No alert is raised for it.
constexpr uint32_t MSG_PRVCHAT_REJOIN_FAILED = kit::FourCC("EPRF");

// The end of a command that carried a ticket (kit::Message::ticket): the same ticket, and an
// hl::RequestDone body (engine/RequestMessages.h); its failure says "the server does not answer
// this request" after the reply time limit. A request that servers answer only when it fails
// (chat, invite, decline, leave, topic, nick and icon) ends once it is written. The ticket
// holder is told of a failure here, not by an alert.
constexpr uint32_t MSG_REQUEST_DONE = kit::FourCC("RQDN");

// The server's banner: its offer (122, an hl::BannerOffer), the command that asks for it (212,
// no body) and its transfer's grant (an hl::BannerGrant). A server that refuses or does not
// answer is told to nobody: a banner that does not come is simply not shown.
constexpr uint32_t MSG_BANNER_OFFERED = kit::FourCC("EBNO");
constexpr uint32_t MSG_BANNER_GET = kit::FourCC("BNRG");
constexpr uint32_t MSG_BANNER_GRANTED = kit::FourCC("EBNG");

// A file's preview: the command (202 with the preview option, an hl::PreviewGet), its grant
// (an hl::PreviewGrant) and its refusal or silence (an hl::PreviewFailed), all to the
// application and without an alert: the preview window says what became of it.
constexpr uint32_t MSG_PREVIEW_GET = kit::FourCC("FPVG");
constexpr uint32_t MSG_PREVIEW_GRANTED = kit::FourCC("EPVG");
constexpr uint32_t MSG_PREVIEW_FAILED = kit::FourCC("EPVF");

// The user's access bits from the server (354): hl::UserAccess. Without it the user may do
// everything.
constexpr uint32_t MSG_USER_ACCESS = kit::FourCC("UACC");

// The server accepted the login (its reply came). No body; H_SERVER_VERSION_RECEIVED follows.
constexpr uint32_t MSG_LOGGED_IN = kit::FourCC("ELGI");

// The accounts of a list reply (348): hl::AccountList. One account read back (352):
// hl::AccountRead.
constexpr uint32_t MSG_ACCOUNT_LIST_RECEIVED = kit::FourCC("EALS");
constexpr uint32_t MSG_ACCOUNT_RECEIVED = kit::FourCC("EACC");

// A news request the server refused (after the error alert) or left unanswered:
// hl::NewsRequestFailed.
constexpr uint32_t MSG_NEWS_REQUEST_FAILED = kit::FourCC("ENRF");

// The connection ended without this program asking: a connect that failed or a connection that
// was lost (its alert, if any, comes first). None.
constexpr uint32_t MSG_CONNECTION_ENDED = kit::FourCC("ECLS");

// Main window: empty the user list.
constexpr uint32_t MSG_REMOVE_ALL_USERS = kit::FourCC("MREA");

// Transfer list window: progress rows of pending requests (hl::TaskAdd, hl::TaskUpdate,
// hl::TaskSetMax, hl::TaskRemove), granted transfers (hl::TransferGrant) and their queue
// positions (hl::QueuePosition); all in engine/FileMessages.h.
constexpr uint32_t MSG_TASK_ADD = kit::FourCC("MADD");
constexpr uint32_t MSG_TASK_UPDATE = kit::FourCC("MUPD");
constexpr uint32_t MSG_TASK_SET_MAX = kit::FourCC("MSMT");
constexpr uint32_t MSG_TASK_REMOVE = kit::FourCC("MRET");
constexpr uint32_t MSG_DOWNLOAD_GRANTED = kit::FourCC("MDOT");
constexpr uint32_t MSG_UPLOAD_GRANTED = kit::FourCC("MUPT");
constexpr uint32_t MSG_FOLDER_DOWNLOAD_GRANTED = kit::FourCC("MDFO");
constexpr uint32_t MSG_FOLDER_UPLOAD_GRANTED = kit::FourCC("MUFO");
constexpr uint32_t MSG_QUEUE_POSITION = kit::FourCC("MQUE");
constexpr uint32_t MSG_TASK_REMOVE_ALL = kit::FourCC("MALL");  // hl::TasksCleared, or no body

// Sound events, to the application.
constexpr uint32_t SOUND_INVITATION = kit::FourCC("SDIV");
constexpr uint32_t SOUND_NEWS_POSTED = kit::FourCC("SDPN");

// The kind of the engine's own progress rows: a bar whose full value is 10.
constexpr int32_t kEngineTaskType = 1;
