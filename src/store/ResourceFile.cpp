#include "store/ResourceFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the resources start: after "RS\0\0", or after the 40-byte container header.
constexpr uint64_t kX86Base = 4;
constexpr uint64_t kPpcBase = 0x28;

constexpr uint32_t kHeaderMagic = 0x444F1000;
constexpr uint32_t kHeaderSize = 68;
constexpr uint32_t kIndexSectionOffset = 0x44;
constexpr uint32_t kIndexSectionAlignment = 0x600;
constexpr uint32_t kIndexHeaderSize = 132;
constexpr uint32_t kIndexEntrySize = 12;
constexpr uint32_t kUnknownSectionSize = 0x168;
constexpr uint32_t kSeparatorSize = 8;
constexpr uint32_t kTableEndSize = 8;
constexpr uint32_t kMinInfoSize = 10;
constexpr uint32_t kMinBlockSize = 4 + kMinInfoSize;
constexpr uint32_t kSeparator = 0xFFFFFFFF;
// Unused index slots are filled with this pattern, by their offset; it marks the table's end.
constexpr uint32_t kUnusedPattern[3] = {0xFFFFFFFF, 0x000003E9, 0x00000000};

uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Sum of the table's bytes taken as big-endian words, the last one short if need be.
uint32_t CheckSum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t at = 0; at < size; at += 4) {
        uint32_t word = 0;
        for (size_t i = at; i < std::min(size, at + 4); ++i) word = (word << 8) + data[i];
        sum += word;
    }
    return sum;
}

}  // namespace

ResourceFile::~ResourceFile() = default;

uint32_t ResourceFile::Word(const uint8_t* p) const
{
    if (m_little)
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
               (uint32_t(p[3]) << 24);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool ResourceFile::Open(const std::string& path)
{
    return Parse(awrez::awrez_stream::OpenFile(path));
}

bool ResourceFile::OpenBytes(std::vector<uint8_t> bytes)
{
    return Parse(awrez::awrez_stream::FromBytes(std::move(bytes)));
}

void ResourceFile::Close()
{
    m_stream.reset();
    m_entries.clear();
    m_loaded.clear();
}

bool ResourceFile::Parse(std::unique_ptr<awrez::awrez_stream> stream)
{
    Close();
    if (!stream) return false;
    uint8_t magic[8];
    if (!stream->ReadAt(0, magic, sizeof magic)) return false;
    uint64_t base = 0;
    if (std::memcmp(magic, "RS\0\0", 4) == 0) {
        m_little = true;
        base = kX86Base;
    } else if (std::memcmp(magic, "Joy!resf", 8) == 0) {
        m_little = false;
        base = kPpcBase;
    } else {
        return false;
    }
    if (!ParseAt(*stream, base)) {
        m_entries.clear();
        return false;
    }
    m_loaded.resize(m_entries.size());
    m_stream = std::move(stream);
    return true;
}

bool ResourceFile::ParseAt(const awrez::awrez_stream& stream, uint64_t base)
{
    if (stream.Size() < base) return false;
    // Every offset in the file is relative to the start of the resources.
    const uint64_t sectionSize = stream.Size() - base;
    uint8_t header[kHeaderSize];
    if (!stream.ReadAt(base, header, sizeof header)) return false;
    const uint32_t magic = Word(header);
    if (magic != kHeaderMagic) {
        if (Swap32(magic) != kHeaderMagic) return false;
        m_little = !m_little;
    }
    const uint32_t count = Word(header + 4);
    if (count > kMaxResources || Word(header + 8) != kIndexSectionOffset) return false;
    const uint32_t indexSize =
        AlignUp(kIndexHeaderSize + kIndexEntrySize * count, kIndexSectionAlignment);
    if (Word(header + 12) != kIndexSectionOffset + indexSize) return false;

    uint8_t index[kIndexHeaderSize];
    if (!stream.ReadAt(base + kIndexSectionOffset, index, sizeof index)) return false;
    const uint32_t unknownOffset = Word(index + 12);
    if (Word(index) != kIndexSectionOffset || Word(index + 4) != indexSize ||
        unknownOffset != kIndexSectionOffset + indexSize || Word(index + 16) != kUnknownSectionSize)
        return false;
    const uint32_t tableOffset = Word(index + 120);
    const uint32_t tableSize = Word(index + 124);
    if (uint64_t(tableOffset) + tableSize > sectionSize) return false;

    // The index: as many entries as the header says, and perhaps more until the pattern that
    // fills the unused slots.
    const uint32_t entriesAt = kIndexSectionOffset + kIndexHeaderSize;
    const uint32_t slots = (unknownOffset - entriesAt) / kIndexEntrySize;
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = entriesAt + i * kIndexEntrySize;
        uint8_t raw[kIndexEntrySize];
        if (!stream.ReadAt(base + at, raw, sizeof raw)) return false;
        bool unused = true;
        for (uint32_t w = 0; w < 3; ++w)
            unused = unused && Word(raw + 4 * w) == kUnusedPattern[(at / 4 + w) % 3];
        if (unused) break;
        const uint32_t offset = Word(raw);
        const uint32_t size = Word(raw + 4);
        if (uint64_t(offset) + size > sectionSize) {
            if (i < count) return false;
            break;  // past the announced count: a slot that was never used
        }
        Entry entry;
        entry.offset = base + offset;
        entry.size = size;
        entries.push_back(std::move(entry));
    }

    std::vector<uint8_t> table(tableSize);
    if (!stream.ReadAt(base + tableOffset, table.data(), table.size())) return false;
    std::vector<bool> named(entries.size(), false);
    if (!ParseInfoTable(table, entries, named)) return false;
    // An entry that the info table does not name has no type or id: it is not a resource.
    for (size_t i = 0; i < entries.size(); ++i)
        if (named[i]) m_entries.push_back(std::move(entries[i]));
    return true;
}

bool ResourceFile::ParseInfoTable(const std::vector<uint8_t>& table, std::vector<Entry>& entries,
                                  std::vector<bool>& named) const
{
    size_t end = table.size();
    if (end < kSeparatorSize) return false;
    const uint8_t* data = table.data();
    // An optional check sum and a zero word close the table.
    if (end >= kTableEndSize && Word(data + end - 4) == 0) {
        if (CheckSum(data, end - kTableEndSize) != Word(data + end - kTableEndSize)) return false;
        end -= kTableEndSize;
    }
    auto isSeparator = [&](size_t at) {
        return Word(data + at) == kSeparator && Word(data + at + 4) == kSeparator;
    };

    size_t at = 0;
    bool any = false;
    while (end - at >= kMinBlockSize + kSeparatorSize) {
        const uint32_t type = Word(data + at);
        at += 4;
        for (;;) {
            if (end - at < kMinInfoSize) return false;
            const auto id = int32_t(Word(data + at));
            const auto number = int32_t(Word(data + at + 4));
            const uint16_t nameSize = m_little ? uint16_t(data[at + 8] | (data[at + 9] << 8))
                                               : uint16_t((data[at + 8] << 8) | data[at + 9]);
            at += kMinInfoSize;
            if (end - at < nameSize) return false;
            // Indices count from 1; one outside the index is ignored, a repeated one is damage.
            if (number >= 1 && size_t(number) <= entries.size()) {
                if (named[size_t(number) - 1]) return false;
                named[size_t(number) - 1] = true;
                Entry& entry = entries[size_t(number) - 1];
                entry.type = type;
                entry.id = id;
                const auto* name = reinterpret_cast<const char*>(data + at);
                entry.name.assign(name, strnlen(name, nameSize));
            }
            at += nameSize;
            any = true;
            if (end - at < kSeparatorSize) return false;
            if (isSeparator(at)) {
                at += kSeparatorSize;
                break;
            }
        }
    }
    if (!any) {
        if (end - at < kSeparatorSize || !isSeparator(at)) return false;
        at += kSeparatorSize;
    }
    return at == end;
}

const ResourceFile::Entry* ResourceFile::Find(uint32_t type, int32_t id) const
{
    for (const Entry& e : m_entries)
        if (e.type == type && e.id == id) return &e;
    return nullptr;
}

const ResourceFile::Entry* ResourceFile::FindNamed(uint32_t type, std::string_view name) const
{
    for (const Entry& e : m_entries)
        if (e.type == type && e.name == name) return &e;
    return nullptr;
}

const ResourceFile::Entry* ResourceFile::EntryAt(uint32_t type, size_t index) const
{
    for (const Entry& e : m_entries) {
        if (e.type != type) continue;
        if (index == 0) return &e;
        --index;
    }
    return nullptr;
}

std::optional<std::vector<uint8_t>> ResourceFile::Read(const Entry& entry) const
{
    if (!m_stream) return std::nullopt;
    if (!m_entries.empty() && &entry >= &m_entries.front() && &entry <= &m_entries.back()) {
        const auto slot = size_t(&entry - m_entries.data());
        if (m_loaded[slot]) return *m_loaded[slot];
    }
    // The index was checked against the file when it opened; a file cut short since then
    // makes the read fail here.
    std::vector<uint8_t> bytes(entry.size);
    if (!m_stream->ReadAt(entry.offset, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

std::optional<int32_t> ResourceFile::ReadInt32(const Entry& entry) const
{
    auto bytes = Read(entry);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return int32_t(Word(bytes->data()));
}

void ResourceFile::Preload(uint32_t type)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].type != type || m_loaded[i]) continue;
        m_loaded[i] = Read(m_entries[i]);
    }
}
