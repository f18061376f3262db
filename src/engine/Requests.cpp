#include "engine/Requests.h"

#include "engine/PathField.h"
#include "engine/Records.h"
#include "engine/TransactionBuilder.h"

#include <vector>

namespace hl {

namespace {

using Builder = TransactionBuilder;

Bytes Fixed(const Builder& b)
{
    // Only ever called for requests of fixed-size fields, which always fit.
    return *b.Build();
}

// Every request with text or paths ends here: one over kMaxRequestSize is not sent at all.
Request Finish(const Builder& b)
{
    Request bytes = b.Build();
    if (bytes && bytes->size() > kMaxRequestSize) return std::nullopt;
    return bytes;
}

Request WithUserInfo(Builder b, const UserInfo& user)
{
    b.AddText(FIELD_NICK, user.nick).AddInt16(FIELD_ICON, user.icon);
    b.AddInt16(FIELD_OPTIONS, user.options);
    if (user.options & kOptionAutoResponse) b.AddText(FIELD_AUTO_RESPONSE, user.autoResponse);
    return Finish(b);
}

// 201 with the item's last level, then 202 with the levels before it unless there are none.
// False when the path names no item at all: such a request is not sent.
bool AddItem(Builder& b, std::string_view path)
{
    const std::vector<std::string_view> levels = SplitPath(path, kFilePathSeparator);
    if (levels.empty()) return false;
    b.AddText(FIELD_FILE_NAME, levels.back());
    if (levels.size() > 1) {
        b.AddPathLevels(FIELD_FILE_PATH,
                        std::span<const std::string_view>(levels.data(), levels.size() - 1));
    }
    return true;
}

Request WithItem(Builder b, std::string_view path)
{
    if (!AddItem(b, path)) return std::nullopt;
    return Finish(b);
}

Builder& AddNewsPath(Builder& b, std::string_view path)
{
    return b.AddPath(FIELD_NEWS_PATH, path, kNewsPathSeparator, false);
}

}  // namespace

Request BuildLogin(uint32_t id, std::string_view login, std::string_view password,
                   std::string_view nick, uint16_t icon)
{
    Builder b(TRAN_LOGIN, id);
    b.AddInt16(FIELD_ICON, icon);
    if (!login.empty()) b.AddComplemented(FIELD_LOGIN, login);
    if (!password.empty()) b.AddComplemented(FIELD_PASSWORD, password);
    b.AddText(FIELD_NICK, nick.empty() ? std::string_view(kDefaultNick) : nick);
    b.AddInt16(FIELD_VERSION, kClientVersion);
    return Finish(b);
}

Request BuildAgreed(uint32_t id, const UserInfo& user)
{
    return WithUserInfo(Builder(TRAN_AGREED, id), user);
}

Request BuildSetUserInfo(uint32_t id, const UserInfo& user)
{
    return WithUserInfo(Builder(TRAN_USER_CHANGE, id), user);
}

Bytes BuildKeepAlive(uint32_t id)
{
    return Fixed(Builder(TRAN_KEEP_ALIVE, id));
}

Bytes BuildKobaltrineMode(uint32_t id)
{
    return Fixed(Builder(TYPEWORD_KOBALTRINE_MODE, id));
}

Request BuildChat(uint32_t id, std::string_view text)
{
    return Finish(Builder(TRAN_CHAT_SEND, id).AddText(FIELD_DATA, text));
}

Request BuildEmote(uint32_t id, std::string_view text)
{
    return Finish(Builder(TRAN_CHAT_SEND, id)
                      .AddInt16(FIELD_CHAT_OPTIONS, kChatOptionEmote)
                      .AddText(FIELD_DATA, text));
}

Request BuildMessage(uint32_t id, uint16_t sock, std::string_view text)
{
    return Finish(
        Builder(TRAN_MESSAGE_SEND, id).AddInt16(FIELD_USER_ID, sock).AddText(FIELD_DATA, text));
}

Bytes BuildUserKick(uint32_t id, uint16_t sock)
{
    return Fixed(Builder(TRAN_USER_KICK, id).AddInt16(FIELD_USER_ID, sock));
}

Bytes BuildUserKickBan(uint32_t id, uint16_t sock)
{
    return Fixed(Builder(TRAN_USER_KICK, id)
                     .AddInt16(FIELD_OPTIONS, kKickOptionBan)
                     .AddInt16(FIELD_USER_ID, sock));
}

Bytes BuildGetUsersList(uint32_t id)
{
    return Fixed(Builder(TRAN_USER_LIST, id));
}

Bytes BuildUserGetInfo(uint32_t id, uint16_t sock)
{
    return Fixed(Builder(TRAN_USER_GET_INFO, id).AddInt16(FIELD_USER_ID, sock));
}

Request BuildUserChange(uint32_t id, std::string_view nick, uint16_t icon)
{
    return Finish(
        Builder(TRAN_USER_CHANGE, id).AddInt16(FIELD_ICON, icon).AddText(FIELD_NICK, nick));
}

Request BuildFileList(uint32_t id, std::string_view path)
{
    Builder b(TRAN_FILE_LIST, id);
    if (!path.empty() && path != "\\") b.AddPath(FIELD_FILE_PATH, path, kFilePathSeparator, false);
    return Finish(b);
}

Request BuildFileDelete(uint32_t id, std::string_view path)
{
    return WithItem(Builder(TRAN_FILE_DELETE, id), path);
}

Request BuildMkDir(uint32_t id, std::string_view path)
{
    return WithItem(Builder(TRAN_MAKE_FOLDER, id), path);
}

Request BuildGetFileInfo(uint32_t id, std::string_view path)
{
    return WithItem(Builder(TRAN_FILE_INFO, id), path);
}

Request BuildFileMove(uint32_t id, std::string_view name, std::string_view filePath,
                      std::string_view destPath)
{
    Builder b(TRAN_FILE_MOVE, id);
    b.AddText(FIELD_FILE_NAME, name);
    if (!filePath.empty()) b.AddPath(FIELD_FILE_PATH, filePath, kFilePathSeparator, false);
    b.AddPath(FIELD_MOVE_DEST_PATH, destPath, kFilePathSeparator, false);
    return Finish(b);
}

Request BuildFileGet(uint32_t id, std::string_view remotePath, uint32_t dataOffset,
                     uint32_t resourceOffset)
{
    Builder b(TRAN_FILE_GET, id);
    if (!AddItem(b, remotePath)) return std::nullopt;
    return Finish(b.AddBytes(FIELD_RESUME_DATA, EncodeResumeRecord(dataOffset, resourceOffset)));
}

Request BuildFilePreview(uint32_t id, std::string_view remotePath)
{
    Builder b(TRAN_FILE_GET, id);
    if (!AddItem(b, remotePath)) return std::nullopt;
    // No resume record: a server that sees one leaves out what follows the data fork.
    b.AddInt16(FIELD_TRANSFER_OPTIONS, kTransferOptionPreview);
    return Finish(b);
}

Request BuildFilePut(uint32_t id, std::string_view remotePath, uint32_t resume,
                     uint64_t transferSize)
{
    Builder b(TRAN_FILE_PUT, id);
    if (!AddItem(b, remotePath)) return std::nullopt;
    b.AddInteger(FIELD_TRANSFER_SIZE, transferSize);
    if (resume == 1) b.AddInt16(FIELD_TRANSFER_OPTIONS, 1);
    return Finish(b);
}

Request BuildFolderGet(uint32_t id, std::string_view remotePath)
{
    return WithItem(Builder(TRAN_FOLDER_GET, id), remotePath);
}

Request BuildFolderPut(uint32_t id, std::string_view remotePath, uint64_t transferSize,
                       uint32_t itemCount)
{
    Builder b(TRAN_FOLDER_PUT, id);
    if (!AddItem(b, remotePath)) return std::nullopt;
    b.AddInteger(FIELD_TRANSFER_SIZE, transferSize);
    b.AddInteger(FIELD_FOLDER_ITEM_COUNT, itemCount);
    return Finish(b);
}

Bytes BuildNewsGetFile(uint32_t id)
{
    return Fixed(Builder(TRAN_NEWS_GET_FILE, id));
}

Request BuildNewsPost(uint32_t id, std::string_view text)
{
    return Finish(Builder(TRAN_NEWS_POST, id).AddText(FIELD_DATA, text));
}

Request BuildNewsDirList(uint32_t id, std::string_view path)
{
    Builder b(TRAN_NEWS_DIR_LIST, id);
    if (!path.empty() && path != "/") AddNewsPath(b, path);
    return Finish(b);
}

Request BuildNewsCategory(uint32_t id, std::string_view path)
{
    Builder b(TRAN_NEWS_CATEGORY, id);
    if (!path.empty()) AddNewsPath(b, path);
    return Finish(b);
}

Request BuildDeleteCategory(uint32_t id, std::string_view path)
{
    Builder b(TRAN_NEWS_DELETE_CATEGORY, id);
    return Finish(AddNewsPath(b, path));
}

Request BuildNewsCreateFolder(uint32_t id, std::string_view path, std::string_view name)
{
    Builder b(TRAN_NEWS_CREATE_FOLDER, id);
    b.AddText(FIELD_FILE_NAME, name);
    if (!path.empty()) AddNewsPath(b, path);
    return Finish(b);
}

Request BuildNewsCreateCategory(uint32_t id, std::string_view path, std::string_view name)
{
    Builder b(TRAN_NEWS_CREATE_CATEGORY, id);
    b.AddText(FIELD_NEWS_CATEGORY_NAME, name);
    if (!path.empty()) AddNewsPath(b, path);
    return Finish(b);
}

Request BuildNewsGet(uint32_t id, std::string_view category, uint16_t article,
                     std::string_view flavor)
{
    Builder b(TRAN_NEWS_GET_ARTICLE, id);
    AddNewsPath(b, category);
    return Finish(b.AddInt16(FIELD_ARTICLE_ID, article).AddText(FIELD_ARTICLE_FLAVOR, flavor));
}

Request BuildNewsPostThread(uint32_t id, std::string_view category, uint16_t replyTo,
                            std::string_view subject, std::string_view message,
                            std::string_view flavor, uint16_t flags)
{
    Builder b(TRAN_NEWS_POST_THREAD, id);
    AddNewsPath(b, category);
    return Finish(b.AddInt16(FIELD_ARTICLE_ID, replyTo)
                      .AddText(FIELD_ARTICLE_TITLE, subject)
                      .AddInt16(FIELD_ARTICLE_FLAGS, flags)
                      .AddText(FIELD_ARTICLE_FLAVOR, flavor)
                      .AddText(FIELD_ARTICLE_DATA, message));
}

Request BuildDeleteThread(uint32_t id, std::string_view path, uint16_t article)
{
    Builder b(TRAN_NEWS_DELETE_THREAD, id);
    b.AddInt16(FIELD_ARTICLE_ID, article);
    return Finish(AddNewsPath(b, path));
}

Bytes BuildChatCreate(uint32_t id, uint16_t sock)
{
    return Fixed(Builder(TRAN_CHAT_CREATE, id).AddInt16(FIELD_USER_ID, sock));
}

Bytes BuildChatInvite(uint32_t id, uint32_t pcref, uint16_t sock)
{
    return Fixed(Builder(TRAN_CHAT_INVITE, id)
                     .AddInt32(FIELD_CHAT_REF, pcref)
                     .AddInt16(FIELD_USER_ID, sock));
}

Bytes BuildDeclineChat(uint32_t id, uint32_t pcref)
{
    return Fixed(Builder(TRAN_CHAT_DECLINE, id).AddInt32(FIELD_CHAT_REF, pcref));
}

Bytes BuildChatJoin(uint32_t id, uint32_t pcref)
{
    return Fixed(Builder(TRAN_CHAT_JOIN, id).AddInt32(FIELD_CHAT_REF, pcref));
}

Bytes BuildChatLeave(uint32_t id, uint32_t pcref)
{
    return Fixed(Builder(TRAN_CHAT_LEAVE, id).AddInt32(FIELD_CHAT_REF, pcref));
}

Request BuildChatChat(uint32_t id, uint32_t pcref, std::string_view text)
{
    return Finish(
        Builder(TRAN_CHAT_SEND, id).AddText(FIELD_DATA, text).AddInt32(FIELD_CHAT_REF, pcref));
}

Request BuildPrvChatTopicChange(uint32_t id, std::string_view topic, uint32_t pcref)
{
    return Finish(Builder(TRAN_CHAT_SET_TOPIC, id)
                      .AddText(FIELD_CHAT_TOPIC, topic)
                      .AddInt32(FIELD_CHAT_REF, pcref));
}

}  // namespace hl
