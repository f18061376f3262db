#include "engine/Records.h"

#include "engine/HLProtocol.h"

#include <algorithm>

namespace hl {

namespace {

// Up to length bytes from at, never beyond the data.
std::string TakeBounded(std::span<const uint8_t> data, size_t at, size_t length)
{
    if (at >= data.size()) return {};
    return std::string(AsText(data.subspan(at, std::min(length, data.size() - at))));
}

// The four-character code at `at`.
std::string CodeAt(std::span<const uint8_t> data, size_t at)
{
    return CodeText(AsText(data.subspan(at, 4)));
}

// Days from 1 January 1970 to 1 January of the year (proleptic Gregorian calendar).
int64_t DaysToNewYear(int64_t year)
{
    const int64_t y = year - 1;  // January counts in the year before, by March-based years
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = 306;  // 1 January, counted from 1 March
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A length-prefixed text: one length byte, then that many bytes. False when it runs past.
bool ReadShortText(std::span<const uint8_t> data, size_t* at, std::string* out)
{
    if (*at >= data.size()) return false;
    const size_t length = data[*at];
    if (data.size() - *at - 1 < length) return false;
    if (out) *out = std::string(AsText(data.subspan(*at + 1, length)));
    *at += 1 + length;
    return true;
}

}  // namespace

std::string CodeText(std::string_view code)
{
    return std::string(code.substr(0, code.find('\0')));
}

std::string KeepNick(std::string_view nick)
{
    return std::string(nick.substr(0, std::min(nick.size(), kMaxNickLength)));
}

std::optional<UserEntry> ReadUserEntry(std::span<const uint8_t> data)
{
    if (data.size() < 8) return std::nullopt;
    UserEntry entry;
    entry.sock = GetU16(data, 0);
    entry.icon = GetU16(data, 2);
    entry.color = GetU16(data, 4);
    entry.nick = TakeBounded(data, 8, GetU16(data, 6));
    return entry;
}

std::optional<FolderEntry> ReadFolderEntry(std::span<const uint8_t> data, bool extended)
{
    const size_t lengthAt = extended ? 20 : 16;
    if (data.size() < lengthAt + 4) return std::nullopt;
    FolderEntry entry;
    entry.type = CodeAt(data, 0);
    entry.creator = CodeAt(data, 4);
    entry.size = GetU32(data, 8);
    if (extended) entry.modified = GetU32(data, 16);
    entry.name = TakeBounded(data, lengthAt + 4, GetU32(data, lengthAt));
    return entry;
}

Bytes EncodeResumeRecord(uint32_t dataOffset, uint32_t resourceOffset)
{
    Bytes out;
    out.reserve(kResumeRecordSize);
    PutBytes(out, std::string_view("RFLT"));
    PutU16(out, 1);
    out.insert(out.end(), 34, 0);
    PutU16(out, 2);
    PutBytes(out, std::string_view("DATA"));
    PutU32(out, dataOffset);
    out.insert(out.end(), 8, 0);
    PutBytes(out, std::string_view("MACR"));
    PutU32(out, resourceOffset);
    out.insert(out.end(), 8, 0);
    return out;
}

std::optional<uint32_t> ReadResumeDataOffset(std::span<const uint8_t> data)
{
    if (data.size() < 50) return std::nullopt;
    return GetU32(data, 46);
}

std::optional<HotlineDate> ReadHotlineDate(std::span<const uint8_t> data)
{
    if (data.size() < kHotlineDateSize) return std::nullopt;
    return HotlineDate{GetU16(data, 0), GetU16(data, 2), GetU32(data, 4)};
}

void AppendHotlineDate(Bytes& out, const HotlineDate& date)
{
    PutU16(out, date.year);
    PutU16(out, date.milliseconds);
    PutU32(out, date.seconds);
}

std::optional<int64_t> HotlineDateToUnix(const HotlineDate& date)
{
    if (date.year == 0) return std::nullopt;
    return DaysToNewYear(date.year) * 86400 + int64_t(date.seconds);
}

HotlineDate HotlineDateFromUnix(int64_t seconds)
{
    // Years from 1904 on: the oldest base servers use.
    const int64_t first = DaysToNewYear(1904) * 86400;
    const int64_t last = DaysToNewYear(10000) * 86400 - 1;
    seconds = std::clamp(seconds, first, last);
    int64_t year = 1970 + seconds / (365 * 86400 + 86400 / 4);
    while (DaysToNewYear(year) * 86400 > seconds) --year;
    while (DaysToNewYear(year + 1) * 86400 <= seconds) ++year;
    return HotlineDate{uint16_t(year), 0, uint32_t(seconds - DaysToNewYear(year) * 86400)};
}

std::optional<NewsFolderEntry> ReadNewsFolderEntry(std::span<const uint8_t> data)
{
    if (data.size() < 4) return std::nullopt;
    NewsFolderEntry entry;
    entry.type = GetU16(data, 0);
    entry.count = GetU16(data, 2);
    const size_t lengthAt = entry.type == kNewsCategory ? 28 : 4;
    if (data.size() <= lengthAt) return std::nullopt;
    entry.name = TakeBounded(data, lengthAt + 1, data[lengthAt]);
    return entry;
}

std::optional<ArticleRecord> ReadArticleRecord(std::span<const uint8_t> data, size_t* consumed)
{
    if (data.size() < 22) return std::nullopt;
    ArticleRecord record;
    record.id = GetU32(data, 0);
    record.date = *ReadHotlineDate(data.subspan(4));
    record.parentId = GetU32(data, 12);
    record.flags = GetU32(data, 16);
    const size_t flavors = GetU16(data, 20);
    size_t at = 22;
    if (!ReadShortText(data, &at, &record.title)) return std::nullopt;
    if (!ReadShortText(data, &at, &record.poster)) return std::nullopt;
    for (size_t i = 0; i < flavors; ++i) {
        std::string flavor;
        if (!ReadShortText(data, &at, &flavor)) return std::nullopt;
        if (data.size() - at < 2) return std::nullopt;
        if (i == 0) {
            record.flavor = std::move(flavor);
            record.size = GetU16(data, at);
        }
        at += 2;
    }
    if (consumed) *consumed = at;
    return record;
}

std::optional<ArticleList> ReadArticleList(std::span<const uint8_t> data)
{
    if (data.size() < 8) return std::nullopt;
    ArticleList list;
    list.id = GetU32(data, 0);
    list.announced = GetU32(data, 4);
    size_t at = 8;
    if (!ReadShortText(data, &at, &list.name)) return std::nullopt;
    if (!ReadShortText(data, &at, &list.description)) return std::nullopt;
    // The count is the server's word only: records are taken while whole ones remain.
    while (list.articles.size() < list.announced) {
        size_t used = 0;
        std::optional<ArticleRecord> record = ReadArticleRecord(data.subspan(at), &used);
        if (!record) break;
        list.articles.push_back(std::move(*record));
        at += used;
    }
    list.complete = list.articles.size() == list.announced;
    return list;
}

}  // namespace hl
