#pragma once

// Readers of the records carried inside fields. Every reader takes exactly one field's data,
// reads nothing outside it and refuses (nullopt) data too short for the record's fixed part.
// A name whose announced length runs past the data is taken up to the end of the data.
// Names and texts are the raw wire bytes.

#include "engine/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

// A type or creator code as text: its bytes up to the first zero byte (a folder's creator is
// often four zero bytes, which shows as nothing).
std::string CodeText(std::string_view code);

// The first kMaxNickLength bytes of a nick: the engine keeps no more from any transaction.
std::string KeepNick(std::string_view nick);

// A user entry (field 300 of a user list) or a private chat member record: the same layout.
//   0 user id (2), 2 icon (2), 4 status flags (2), 6 nick length (2), 8 nick
struct UserEntry {
    uint16_t sock = 0;
    uint16_t icon = 0;
    uint16_t color = 0;
    std::string nick;  // whole; cut with KeepNick where a nick is kept
};
std::optional<UserEntry> ReadUserEntry(std::span<const uint8_t> data);
using MemberRecord = UserEntry;
inline std::optional<MemberRecord> ReadMemberRecord(std::span<const uint8_t> data)
{
    return ReadUserEntry(data);
}

// A folder entry (field 200 of a file list).
//   plain:    0 type (4), 4 creator (4), 8 size (4), 12 unused (4), 16 name length (4), 20 name
//   extended: the same with the modification time at 16 and the name length at 20, name at 24
struct FolderEntry {
    std::string type;       // the four code bytes, up to the first zero byte
    std::string creator;    // likewise
    uint32_t size = 0;      // bytes of a file, items of a folder
    uint32_t modified = 0;  // seconds since 1970; only in the extended layout
    std::string name;
};
std::optional<FolderEntry> ReadFolderEntry(std::span<const uint8_t> data, bool extended);

// The 74-byte resume record (field 203): "RFLT", version 1, fork entries "DATA" and "MACR"
// with their offsets, the bytes of each fork already held by the receiving side.
constexpr size_t kResumeRecordSize = 74;
Bytes EncodeResumeRecord(uint32_t dataOffset, uint32_t resourceOffset);
// The data fork offset at bytes 46..49; nullopt when the record does not reach byte 50
// (an upload reply then reports size 0).
std::optional<uint32_t> ReadResumeDataOffset(std::span<const uint8_t> data);

// A date in 8 bytes: year (2), milliseconds (2), seconds since the start of that year (4).
// File dates (fields 208, 209) use the same layout with the second word unused.
struct HotlineDate {
    uint16_t year = 0;
    uint16_t milliseconds = 0;
    uint32_t seconds = 0;
};
constexpr size_t kHotlineDateSize = 8;
std::optional<HotlineDate> ReadHotlineDate(std::span<const uint8_t> data);
void AppendHotlineDate(Bytes& out, const HotlineDate& date);
// Seconds since 1970 (UTC) of the date: 1 January of its year plus its seconds. Works for
// every year servers use (1904, 1970, 2000 and the current year alike); year 0 means no date.
std::optional<int64_t> HotlineDateToUnix(const HotlineDate& date);

// The Hotline date of a moment (seconds since 1970, UTC): its year and the seconds since that
// year began; milliseconds 0. Moments before 1904 or after 9999 give the nearer of the two.
HotlineDate HotlineDateFromUnix(int64_t seconds);

// The flattened file object an upload sends: the 24-byte header, the "INFO" fork (its 16-byte
// header and 74 fixed bytes around the name), the "DATA" fork header, then the data.
constexpr size_t kFileObjectHeaderSize = 24;
constexpr size_t kForkHeaderSize = 16;
constexpr size_t kInfoForkFixedSize = 74;
constexpr size_t InfoForkLength(size_t nameLength)
{
    return kInfoForkFixedSize + nameLength;
}
// Everything before the data.
constexpr uint64_t UploadHeadSize(size_t nameLength)
{
    return kFileObjectHeaderSize + kForkHeaderSize + InfoForkLength(nameLength) + kForkHeaderSize;
}
// The bytes an upload's transfer connection carries after its "HTXF" request.
constexpr uint64_t UploadObjectSize(size_t nameLength, uint64_t dataLength)
{
    return UploadHeadSize(nameLength) + dataLength;
}

// One entry of a news folder list: a bundle (type 2) or a category (type 3).
//   0 type (2), 2 count (2); bundle: 4 name length (1), 5 name;
//   category: 4 GUID (16), 20 add serial (4), 24 delete serial (4), 28 name length (1), 29 name
// Any type other than 3 is read as a bundle.
struct NewsFolderEntry {
    uint16_t type = 0;
    uint16_t count = 0;  // items of a bundle, articles of a category
    std::string name;
};
std::optional<NewsFolderEntry> ReadNewsFolderEntry(std::span<const uint8_t> data);

// One article of an article list.
//   0 id (4), 4 date (8), 12 parent id (4), 16 flags (4), 20 flavor count (2),
//   22 title length (1), title, poster length (1), poster,
//   then per flavor: length (1), flavor text, article size (2)
struct ArticleRecord {
    uint32_t id = 0;  // the engine reports the low 16 bits
    HotlineDate date;
    uint32_t parentId = 0;
    uint32_t flags = 0;
    std::string title;
    std::string poster;
    std::string flavor;  // the first flavor, if any
    uint16_t size = 0;   // article size of the first flavor
};
// One record from the start of data; *consumed receives its length. nullopt when the record
// runs past the data.
std::optional<ArticleRecord> ReadArticleRecord(std::span<const uint8_t> data, size_t* consumed);

// The article list (the first field of an article-list reply).
//   0 list id (4), 4 record count (4), 8 name length (1), name, description length (1),
//   description, records
struct ArticleList {
    uint32_t id = 0;
    uint32_t announced = 0;  // the record count the list claims
    std::string name;
    std::string description;
    std::vector<ArticleRecord> articles;  // at most `announced`, only whole records
    bool complete = false;                // every announced record was read
};
// nullopt when even the list's head runs past the data.
std::optional<ArticleList> ReadArticleList(std::span<const uint8_t> data);

}  // namespace hl
