#pragma once

// One builder per request the client sends. Each takes the transaction id (the counter lives
// in the engine) and gives the exact bytes to write. Texts, names and paths are raw wire bytes:
// the caller converts encodings first. Builders that take text or paths give nullopt when a
// value does not fit its field (see CodecError) or the whole request would be longer than
// kMaxRequestSize; the others cannot fail.

#include "engine/ByteOrder.h"
#include "engine/CodecError.h"
#include "engine/HLProtocol.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace hl {

using Request = std::optional<Bytes>;

// --- Login and mode ---

// 107: 104 icon (2); 105 login and 106 password complemented, each only when not empty;
// 102 nick always (kDefaultNick when empty); 160 version 151 (2).
Request BuildLogin(uint32_t id, std::string_view login, std::string_view password,
                   std::string_view nick, uint16_t icon);

// What later servers keep about the user: nick (wire encoding), icon, the options bits
// (kOption...) and the automatic response, sent only with kOptionAutoResponse.
struct UserInfo {
    std::string_view nick;
    uint16_t icon = 0;
    uint16_t options = 0;
    std::string_view autoResponse;
};
// 121, the answer to the agreement: 102, 104 (2), 113 (2), 215 with kOptionAutoResponse.
Request BuildAgreed(uint32_t id, const UserInfo& user);
// 304 of later servers: the same fields as 121.
Request BuildSetUserInfo(uint32_t id, const UserInfo& user);
// 500, no fields.
Bytes BuildKeepAlive(uint32_t id);
// Type word 0x10000001 (flags 0x10, type 1), no fields: asks whether the server is the
// extended kind.
Bytes BuildKobaltrineMode(uint32_t id);

// --- Users, chat and messages ---

// User ids are 16-bit: every request carries them as 2-byte fields (a server may drop the
// connection over a 4-byte one).
Request BuildChat(uint32_t id, std::string_view text);  // 105: 101
// 105: 109 = 1 (2), 101: an action line ("/me waves").
Request BuildEmote(uint32_t id, std::string_view text);
Request BuildMessage(uint32_t id, uint16_t sock, std::string_view text);  // 108: 103 (2), 101
Bytes BuildUserKick(uint32_t id, uint16_t sock);                          // 110: 103 (2)
Bytes BuildUserKickBan(uint32_t id, uint16_t sock);  // 110: 113 = 1 (2), 103 (2)
Bytes BuildGetUsersList(uint32_t id);                // 300, no fields
Bytes BuildUserGetInfo(uint32_t id, uint16_t sock);  // 303: 103 (2)
// 304 of servers below kUserOptionsVersion: 104 icon (2), 102 nick (already in the wire
// encoding).
Request BuildUserChange(uint32_t id, std::string_view nick, uint16_t icon);

// --- Files ---
// Paths are "a\b\c". Where a request names an item (delete, make folder, info, get, put), 201
// carries its last level and 202 the levels before it, left out when there are none; a path
// with no level at all gives nullopt: there is nothing to name.

// 200: no field for the root ("" or "\"), else 202 with every level.
Request BuildFileList(uint32_t id, std::string_view path);
Request BuildFileDelete(uint32_t id, std::string_view path);   // 204: 201, 202
Request BuildMkDir(uint32_t id, std::string_view path);        // 205: 201, 202
Request BuildGetFileInfo(uint32_t id, std::string_view path);  // 206: 201, 202
// 208: 201 name; 202 every level of filePath, left out when it is empty; 212 every level of
// destPath.
Request BuildFileMove(uint32_t id, std::string_view name, std::string_view filePath,
                      std::string_view destPath);
// 202: 201, 202, 203 resume record with the fork offsets already held locally.
Request BuildFileGet(uint32_t id, std::string_view remotePath, uint32_t dataOffset,
                     uint32_t resourceOffset);
// 202 as a preview: 201, 202, 204 (2) = 2. Servers that honour it send the bare data fork.
Request BuildFilePreview(uint32_t id, std::string_view remotePath);
// 203: 201, 202, 108 = transferSize (2, 4 or 8 bytes as the value needs), then 204 (2) = 1
// only when resume is 1: some servers take the mere presence of 204 as a request to resume.
Request BuildFilePut(uint32_t id, std::string_view remotePath, uint32_t resume,
                     uint64_t transferSize);
// 210: 201, 202 of the folder.
Request BuildFolderGet(uint32_t id, std::string_view remotePath);
// 213: 201, 202 of the folder it becomes, 108 the files' objects, 220 the items below it.
Request BuildFolderPut(uint32_t id, std::string_view remotePath, uint64_t transferSize,
                       uint32_t itemCount);

// --- News ---
// News paths are "a/b"; an empty path ("" and, for the folder list, "/") means no path.

Bytes BuildNewsGetFile(uint32_t id);                              // 101, no fields
Request BuildNewsPost(uint32_t id, std::string_view text);        // 103: 101
Request BuildNewsDirList(uint32_t id, std::string_view path);     // 370: 325 unless no path
Request BuildNewsCategory(uint32_t id, std::string_view path);    // 371: 325 unless no path
Request BuildDeleteCategory(uint32_t id, std::string_view path);  // 380: 325 always
// 381: 201 name, then 325 unless no path.
Request BuildNewsCreateFolder(uint32_t id, std::string_view path, std::string_view name);
// 382: 322 name, then 325 unless no path.
Request BuildNewsCreateCategory(uint32_t id, std::string_view path, std::string_view name);
// 400: 325, 326 article (2), 327 flavor.
Request BuildNewsGet(uint32_t id, std::string_view category, uint16_t article,
                     std::string_view flavor = kArticleFlavor);
// 410: 325, 326 the article replied to (0 for a new thread) (2), 328 subject, 334 flags (2),
// 327 flavor, 333 message.
Request BuildNewsPostThread(uint32_t id, std::string_view category, uint16_t replyTo,
                            std::string_view subject, std::string_view message,
                            std::string_view flavor = kArticleFlavor, uint16_t flags = 0);
// 411: 326 article (2), 325 path.
Request BuildDeleteThread(uint32_t id, std::string_view path, uint16_t article);

// --- Private chat ---

Bytes BuildChatCreate(uint32_t id, uint16_t sock);                  // 112: 103 (2)
Bytes BuildChatInvite(uint32_t id, uint32_t pcref, uint16_t sock);  // 113: 114 (4), 103 (2)
Bytes BuildDeclineChat(uint32_t id, uint32_t pcref);                // 114: 114 (4)
Bytes BuildChatJoin(uint32_t id, uint32_t pcref);                   // 115: 114 (4)
Bytes BuildChatLeave(uint32_t id, uint32_t pcref);                  // 116: 114 (4)
// 105: 101 text, 114 (4).
Request BuildChatChat(uint32_t id, uint32_t pcref, std::string_view text);
// 120: 115 topic, 114 (4).
Request BuildPrvChatTopicChange(uint32_t id, std::string_view topic, uint32_t pcref);

}  // namespace hl
