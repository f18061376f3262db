#include "DemoWire.h"

#include "engine/PathField.h"

#include <algorithm>

namespace demo::wire {

namespace {

// Seconds from the start of 1904 to the start of 1970.
constexpr uint64_t k1904To1970 = 2082844800;

void PutCode(hl::Bytes& out, const std::string& code)
{
    std::string four = code.substr(0, 4);
    four.resize(4, ' ');
    hl::PutBytes(out, four);
}

void PutShortText(hl::Bytes& out, const std::string& text)
{
    const size_t size = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(size));
    hl::PutBytes(out, std::string_view(text).substr(0, size));
}

std::string AsString(const hl::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

hl::Bytes Date(std::time_t when)
{
    hl::Bytes out;
    hl::PutU16(out, 1904);
    hl::PutU16(out, 0);
    hl::PutU32(out, uint32_t(uint64_t(std::max<std::time_t>(when, 0)) + k1904To1970));
    return out;
}

hl::Bytes FolderEntry(const DemoFileTree::Entry& entry, bool withModified)
{
    hl::Bytes out;
    PutCode(out, entry.type);
    PutCode(out, entry.creator);
    hl::PutU32(out, entry.size);
    hl::PutU32(out, 0);
    if (withModified) hl::PutU32(out, uint32_t(std::max<std::time_t>(entry.modified, 0)));
    hl::PutU16(out, 0);  // name script
    hl::PutU16(out, uint16_t(entry.name.size()));
    hl::PutBytes(out, entry.name);
    return out;
}

hl::Bytes NewsItem(const DemoNews::Item& item)
{
    hl::Bytes out;
    hl::PutU16(out, item.category ? 3 : 2);
    hl::PutU16(out, item.count);
    if (item.category) {
        // A category's id (16 bytes) and its add and delete serial numbers.
        out.resize(out.size() + 24, 0);
    }
    PutShortText(out, item.name);
    return out;
}

hl::Bytes ArticleList(const std::vector<DemoNews::Article>& articles)
{
    static const std::string kFlavor = "text/plain";
    hl::Bytes out;
    hl::PutU32(out, 0);  // list id
    hl::PutU32(out, uint32_t(articles.size()));
    out.push_back(0);  // list name
    out.push_back(0);  // list description
    for (const DemoNews::Article& a : articles) {
        hl::PutU32(out, a.id);
        hl::PutBytes(out, Date(a.posted));
        hl::PutU32(out, a.parent);
        hl::PutU32(out, 0);  // flags
        hl::PutU16(out, 1);  // one flavor
        PutShortText(out, a.title);
        PutShortText(out, a.poster);
        PutShortText(out, kFlavor);
        hl::PutU16(out, uint16_t(std::min<size_t>(a.text.size(), 65535)));
    }
    return out;
}

hl::Bytes ResumeRecord(uint32_t dataOffset)
{
    hl::Bytes out;
    hl::PutBytes(out, std::string_view("RFLT"));
    hl::PutU16(out, 1);
    out.resize(out.size() + 34, 0);
    hl::PutU16(out, 2);
    hl::PutBytes(out, std::string_view("DATA"));
    hl::PutU32(out, dataOffset);
    out.resize(out.size() + 8, 0);
    hl::PutBytes(out, std::string_view("MACR"));
    hl::PutU32(out, 0);
    out.resize(out.size() + 8, 0);
    return out;
}

uint32_t ResumeOffset(std::span<const uint8_t> record)
{
    return record.size() >= 50 ? hl::GetU32(record, 46) : 0;
}

std::string ObjectHead(const DemoFileTree::File& file, uint32_t dataLength)
{
    hl::Bytes info;
    hl::PutBytes(info, std::string_view("AMAC"));
    PutCode(info, file.type);
    PutCode(info, file.creator);
    hl::PutU32(info, 0);  // flags
    hl::PutU32(info, 0);  // platform flags
    info.resize(info.size() + 32, 0);
    hl::PutBytes(info, Date(file.created));
    hl::PutBytes(info, Date(file.modified));
    hl::PutU16(info, 0);  // name script
    const size_t nameSize = std::min<size_t>(file.name.size(), 255);
    hl::PutU16(info, uint16_t(nameSize));
    hl::PutBytes(info, std::string_view(file.name).substr(0, nameSize));
    const size_t commentSize = std::min<size_t>(file.comment.size(), 255);
    hl::PutU16(info, uint16_t(commentSize));
    hl::PutBytes(info, std::string_view(file.comment).substr(0, commentSize));

    hl::Bytes out;
    hl::PutBytes(out, std::string_view("FILP"));
    hl::PutU16(out, 1);
    out.resize(out.size() + 16, 0);
    hl::PutU16(out, 2);  // INFO and DATA
    const auto forkHeader = [&out](std::string_view type, uint32_t length) {
        hl::PutBytes(out, type);
        hl::PutU32(out, 0);  // compression
        hl::PutU32(out, 0);
        hl::PutU32(out, length);
    };
    forkHeader("INFO", uint32_t(info.size()));
    hl::PutBytes(out, info);
    forkHeader("DATA", dataLength);
    return AsString(out);
}

std::optional<std::vector<std::string>> Levels(const hl::FieldList& fields, uint16_t id)
{
    const hl::Field* field = fields.Find(id);
    if (!field) return std::vector<std::string>{};
    return hl::DecodePathData(field->data);
}

}  // namespace demo::wire
