#pragma once

// Wire constants of the Hotline control connection. These values are what servers speak:
// never change one.

#include <cstddef>
#include <cstdint>

namespace hl {

// Sizes of the fixed parts of a transaction.
constexpr size_t kHeaderSize = 20;         // flags .. data size
constexpr size_t kFieldCountSize = 2;      // the body starts with the field count
constexpr size_t kReceiveHeaderSize = 22;  // what the receiver reads before the fields
constexpr size_t kFieldHeaderSize = 4;     // field id and data length
constexpr size_t kMaxFieldData = 65535;    // a field's length is 16 bits
constexpr size_t kMaxPathComponent = 255;  // a path component's length is one byte
constexpr size_t kMaxNickLength = 31;      // the engine keeps at most this much of any nick

// A body larger than this is not taken into memory: the engine ends the connection instead.
// Generous for file lists and article lists of big servers, small enough to survive a lie.
constexpr uint32_t kMaxTransactionBody = 32u * 1024 * 1024;

// Type words: bytes 0..3 of the header as one big-endian word (flags, reply flag, type).
constexpr uint32_t TYPEWORD_REPLY = 0x00010000;            // every reply from the server
constexpr uint32_t TYPEWORD_KOBALTRINE_MODE = 0x10000001;  // mode request and its answer
constexpr uint8_t FLAGS_KOBALTRINE_MODE = 0x10;

// The version the client announces in its login.
constexpr uint16_t kClientVersion = 151;

// Servers of this version and later take the user's options with 304 and wait for 121 after
// their agreement; older ones know neither.
constexpr int32_t kUserOptionsVersion = 150;

// The nick a login carries when the user has none: some servers treat a login without field
// 102 as the newer login flow and then wait for 121 before they list the user.
constexpr const char* kDefaultNick = "unnamed";

// One real server ends the session on a request longer than this, header included.
constexpr size_t kMaxRequestSize = 65536;
// The longest texts that keep a request within it: chat and news (one text field), a private
// message (plus the 2-byte user id), an action line (plus its 2-byte option), a private chat
// line (plus the 4-byte chat reference).
constexpr size_t kMaxChatText = kMaxRequestSize - kHeaderSize - kFieldCountSize - kFieldHeaderSize;
constexpr size_t kMaxNewsText = kMaxChatText;
constexpr size_t kMaxMessageText = kMaxChatText - kFieldHeaderSize - 2;
constexpr size_t kMaxEmoteText = kMaxMessageText;  // plus the 2-byte chat option
constexpr size_t kMaxPrvChatText = kMaxChatText - kFieldHeaderSize - 4;

// Bits of the options field (113) of 121 and 304.
constexpr uint16_t kOptionRefuseMessages = 1;
constexpr uint16_t kOptionRefuseChat = 2;
constexpr uint16_t kOptionAutoResponse = 4;

// Transaction types sent by the client.
constexpr uint16_t TRAN_NEWS_GET_FILE = 101;
constexpr uint16_t TRAN_NEWS_POST = 103;
constexpr uint16_t TRAN_CHAT_SEND = 105;
constexpr uint16_t TRAN_LOGIN = 107;
constexpr uint16_t TRAN_MESSAGE_SEND = 108;
constexpr uint16_t TRAN_USER_KICK = 110;
constexpr uint16_t TRAN_CHAT_CREATE = 112;
constexpr uint16_t TRAN_CHAT_INVITE = 113;
constexpr uint16_t TRAN_CHAT_DECLINE = 114;
constexpr uint16_t TRAN_CHAT_JOIN = 115;
constexpr uint16_t TRAN_CHAT_LEAVE = 116;
constexpr uint16_t TRAN_CHAT_SET_TOPIC = 120;
constexpr uint16_t TRAN_AGREED = 121;
constexpr uint16_t TRAN_FILE_LIST = 200;
constexpr uint16_t TRAN_FILE_GET = 202;
constexpr uint16_t TRAN_FILE_PUT = 203;
constexpr uint16_t TRAN_FILE_DELETE = 204;
constexpr uint16_t TRAN_MAKE_FOLDER = 205;
constexpr uint16_t TRAN_FILE_INFO = 206;
constexpr uint16_t TRAN_FILE_MOVE = 208;
constexpr uint16_t TRAN_FOLDER_GET = 210;
constexpr uint16_t TRAN_FOLDER_PUT = 213;
constexpr uint16_t TRAN_DOWNLOAD_BANNER = 212;  // no fields; the reply: 107 ref, 108 size
constexpr uint16_t TRAN_USER_LIST = 300;
constexpr uint16_t TRAN_USER_GET_INFO = 303;
constexpr uint16_t TRAN_USER_CHANGE = 304;
// Accounts. 348 is a later addition that older servers refuse or never answer.
constexpr uint16_t TRAN_ACCOUNT_LIST = 348;
constexpr uint16_t TRAN_ACCOUNT_NEW = 350;
constexpr uint16_t TRAN_ACCOUNT_DELETE = 351;
constexpr uint16_t TRAN_ACCOUNT_GET = 352;
constexpr uint16_t TRAN_ACCOUNT_SET = 353;
constexpr uint16_t TRAN_USER_BROADCAST = 355;  // the same number as the server's broadcast
constexpr uint16_t TRAN_NEWS_DIR_LIST = 370;
constexpr uint16_t TRAN_NEWS_CATEGORY = 371;
constexpr uint16_t TRAN_NEWS_DELETE_CATEGORY = 380;
constexpr uint16_t TRAN_NEWS_CREATE_FOLDER = 381;
constexpr uint16_t TRAN_NEWS_CREATE_CATEGORY = 382;
constexpr uint16_t TRAN_NEWS_GET_ARTICLE = 400;
constexpr uint16_t TRAN_NEWS_POST_THREAD = 410;
constexpr uint16_t TRAN_NEWS_DELETE_THREAD = 411;
constexpr uint16_t TRAN_KEEP_ALIVE = 500;  // the one request that leaves "away" alone

// Transaction types the server sends on its own (type word = type).
constexpr uint16_t TRAN_NEWS_POSTED = 102;
constexpr uint16_t TRAN_MESSAGE_RECEIVED = 104;
constexpr uint16_t TRAN_CHAT_RECEIVED = 106;
constexpr uint16_t TRAN_AGREEMENT = 109;
constexpr uint16_t TRAN_SERVER_QUIT = 111;
constexpr uint16_t TRAN_SERVER_BANNER = 122;  // the server offers a banner: 152 its kind
constexpr uint16_t TRAN_CHAT_INVITATION = 113;
constexpr uint16_t TRAN_CHAT_USER_CHANGE = 117;
constexpr uint16_t TRAN_CHAT_USER_LEAVE = 118;
constexpr uint16_t TRAN_CHAT_TOPIC_CHANGED = 119;
constexpr uint16_t TRAN_QUEUE_UPDATE = 211;
constexpr uint16_t TRAN_USER_CHANGED = 301;
constexpr uint16_t TRAN_USER_LEAVE = 302;
constexpr uint16_t TRAN_SELF_INFO = 354;
constexpr uint16_t TRAN_BROADCAST = 355;

// Field ids.
constexpr uint16_t FIELD_ERROR_TEXT = 100;
constexpr uint16_t FIELD_DATA = 101;  // chat line, message, agreement, news, user info
constexpr uint16_t FIELD_NICK = 102;
constexpr uint16_t FIELD_USER_ID = 103;  // the "sock"
constexpr uint16_t FIELD_ICON = 104;
constexpr uint16_t FIELD_LOGIN = 105;     // complemented bytes
constexpr uint16_t FIELD_PASSWORD = 106;  // complemented bytes
constexpr uint16_t FIELD_TRANSFER_REF = 107;
constexpr uint16_t FIELD_TRANSFER_SIZE = 108;
constexpr uint16_t FIELD_CHAT_OPTIONS = 109;
constexpr uint16_t FIELD_USER_ACCESS = 110;  // 64 access bits, see AccessBits
constexpr uint16_t FIELD_USER_FLAGS = 112;   // the "color"
constexpr uint16_t FIELD_OPTIONS = 113;
constexpr uint16_t FIELD_CHAT_REF = 114;  // the "pcref"
constexpr uint16_t FIELD_CHAT_TOPIC = 115;
constexpr uint16_t FIELD_QUEUE_POSITION = 116;
constexpr uint16_t FIELD_BANNER_TYPE = 152;
constexpr uint16_t FIELD_BANNER_URL = 153;
constexpr uint16_t FIELD_NO_AGREEMENT = 154;  // 1: there is no agreement to show
constexpr uint16_t FIELD_VERSION = 160;
constexpr uint16_t FIELD_SERVER_NAME = 162;
constexpr uint16_t FIELD_FOLDER_ENTRY = 200;
constexpr uint16_t FIELD_FILE_NAME = 201;
constexpr uint16_t FIELD_FILE_PATH = 202;
constexpr uint16_t FIELD_RESUME_DATA = 203;
constexpr uint16_t FIELD_TRANSFER_OPTIONS = 204;
// Field 204 of a download that asks for a preview: the bare data fork, no flattened headers.
constexpr uint16_t kTransferOptionPreview = 2;
constexpr uint16_t FIELD_FOLDER_ITEM_COUNT = 220;
constexpr uint16_t FIELD_FILE_TYPE = 205;
constexpr uint16_t FIELD_FILE_CREATOR = 206;
constexpr uint16_t FIELD_FILE_SIZE = 207;
constexpr uint16_t FIELD_CREATE_DATE = 208;
constexpr uint16_t FIELD_MODIFY_DATE = 209;
constexpr uint16_t FIELD_FILE_COMMENT = 210;
constexpr uint16_t FIELD_MOVE_DEST_PATH = 212;
constexpr uint16_t FIELD_FILE_INFO_EXTRA = 213;  // read and not used
constexpr uint16_t FIELD_AUTO_RESPONSE = 215;
constexpr uint16_t FIELD_USER_ENTRY = 300;
constexpr uint16_t FIELD_NEWS_CATEGORY_NAME = 322;
constexpr uint16_t FIELD_NEWS_PATH = 325;
constexpr uint16_t FIELD_ARTICLE_ID = 326;
constexpr uint16_t FIELD_ARTICLE_FLAVOR = 327;
constexpr uint16_t FIELD_ARTICLE_TITLE = 328;
constexpr uint16_t FIELD_ARTICLE_POSTER = 329;
constexpr uint16_t FIELD_ARTICLE_DATE = 330;
constexpr uint16_t FIELD_ARTICLE_DATA = 333;
constexpr uint16_t FIELD_ARTICLE_FLAGS = 334;

// Option value of a disconnect request that also bans the user.
constexpr uint16_t kKickOptionBan = 1;

// Chat option (field 109) of an action line ("*** NICK waves").
constexpr uint16_t kChatOptionEmote = 1;

// User flags (field 112 and user entries).
constexpr uint16_t kUserFlagAway = 1 << 0;
constexpr uint16_t kUserFlagAdmin = 1 << 1;
constexpr uint16_t kUserFlagRefusesMessages = 1 << 2;
constexpr uint16_t kUserFlagRefusesChat = 1 << 3;

// News item types of a folder-list entry.
constexpr uint16_t kNewsBundle = 2;
constexpr uint16_t kNewsCategory = 3;

// Path separators inside the program.
constexpr char kFilePathSeparator = '\\';
constexpr char kNewsPathSeparator = '/';

// The data flavor of every article the client asks for or posts.
constexpr const char* kArticleFlavor = "text/plain";

}  // namespace hl
