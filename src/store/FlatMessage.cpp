#include "store/FlatMessage.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t kMagic = kit::FourCC("FOB1");
constexpr size_t kHeaderSize = 17;

constexpr uint8_t kHasTarget = 0x02;
constexpr uint8_t kHasReply = 0x04;

constexpr uint8_t kFieldValid = 0x01;
constexpr uint8_t kFieldMini = 0x02;
constexpr uint8_t kFieldFixedSize = 0x04;
constexpr uint8_t kFieldSingleItem = 0x08;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Reads forward through a span; every read says whether the bytes were there.
class Cursor {
public:
    Cursor(std::span<const uint8_t> bytes, bool little) : m_bytes(bytes), m_little(little) {}

    bool Skip(size_t n)
    {
        if (n > m_bytes.size() - m_at) return false;
        m_at += n;
        return true;
    }
    bool Byte(uint8_t* out)
    {
        if (m_at >= m_bytes.size()) return false;
        *out = m_bytes[m_at++];
        return true;
    }
    bool Word(uint32_t* out)
    {
        if (m_bytes.size() - m_at < 4) return false;
        const uint8_t* p = m_bytes.data() + m_at;
        *out = m_little ? Le32(p) : Be32(p);
        m_at += 4;
        return true;
    }
    // A length that is a byte in the short form and a word otherwise.
    bool Length(bool mini, uint32_t* out)
    {
        if (!mini) return Word(out);
        uint8_t b;
        if (!Byte(&b)) return false;
        *out = b;
        return true;
    }
    bool Take(size_t n, std::span<const uint8_t>* out)
    {
        if (n > m_bytes.size() - m_at) return false;
        *out = m_bytes.subspan(m_at, n);
        m_at += n;
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_little;
};

// The items of a field's data: equal slices, or each led by its own length and padded to 8.
bool SplitItems(std::span<const uint8_t> data, bool fixedSize, uint32_t count, bool little,
                std::vector<std::vector<uint8_t>>* items)
{
    if (count == 0) return false;
    if (fixedSize) {
        if (data.size() % count != 0) return false;
        const size_t itemSize = data.size() / count;
        for (uint32_t i = 0; i < count; ++i) {
            auto item = data.subspan(i * itemSize, itemSize);
            items->emplace_back(item.begin(), item.end());
        }
        return true;
    }
    Cursor cursor(data, little);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size;
        std::span<const uint8_t> item;
        if (!cursor.Word(&size) || !cursor.Take(size, &item)) return false;
        items->emplace_back(item.begin(), item.end());
        // Padding after the last item may be cut off.
        const size_t padded = ((size_t(size) + 4 + 7) & ~size_t(7)) - 4;
        if (!cursor.Skip(padded - size) && i + 1 < count) return false;
    }
    return true;
}

}  // namespace

uint32_t FlatMessage::Word(const uint8_t* p) const
{
    return m_little ? Le32(p) : Be32(p);
}

std::optional<FlatMessage> FlatMessage::Unflatten(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize) return std::nullopt;
    FlatMessage message;
    if (Le32(bytes.data()) == kMagic)
        message.m_little = true;
    else if (Be32(bytes.data()) == kMagic)
        message.m_little = false;
    else
        return std::nullopt;

    const uint32_t flatSize = message.Word(bytes.data() + 8);
    if (flatSize < kHeaderSize || flatSize > bytes.size()) return std::nullopt;
    message.m_what = message.Word(bytes.data() + 12);
    const uint8_t flags = bytes[16];
    Cursor cursor(bytes.subspan(kHeaderSize, flatSize - kHeaderSize), message.m_little);
    if ((flags & kHasTarget) && !cursor.Skip(4)) return std::nullopt;
    // Reply port, target and team, then four one-byte flags.
    if ((flags & kHasReply) && !cursor.Skip(16)) return std::nullopt;

    uint8_t fieldFlags;
    if (!cursor.Byte(&fieldFlags)) return std::nullopt;
    while (fieldFlags & kFieldValid) {
        const bool mini = fieldFlags & kFieldMini;
        Field field;
        uint32_t count = 1;
        uint32_t dataSize;
        uint8_t nameLength;
        std::span<const uint8_t> name, data;
        if (!cursor.Word(&field.type)) return std::nullopt;
        if (!(fieldFlags & kFieldSingleItem) && !cursor.Length(mini, &count)) return std::nullopt;
        if (!cursor.Length(mini, &dataSize) || dataSize == 0 || !cursor.Byte(&nameLength) ||
            !cursor.Take(nameLength, &name) || !cursor.Take(dataSize, &data))
            return std::nullopt;
        field.name.assign(name.begin(), name.end());
        if (!SplitItems(data, fieldFlags & kFieldFixedSize, count, message.m_little, &field.items))
            return std::nullopt;
        message.m_fields.push_back(std::move(field));
        if (!cursor.Byte(&fieldFlags)) return std::nullopt;
    }
    return message;
}

const FlatMessage::Field* FlatMessage::Find(std::string_view name, uint32_t type) const
{
    for (const Field& f : m_fields)
        if (f.type == type && f.name == name && !f.items.empty()) return &f;
    return nullptr;
}

std::optional<int32_t> FlatMessage::Int32(std::string_view name) const
{
    const Field* f = Find(name, kInt32Type);
    if (!f || f->items[0].size() != 4) return std::nullopt;
    return int32_t(Word(f->items[0].data()));
}

std::optional<std::string> FlatMessage::String(std::string_view name, size_t index) const
{
    const Field* f = Find(name, kStringType);
    if (!f || index >= f->items.size()) return std::nullopt;
    const auto& item = f->items[index];
    return std::string(item.begin(), std::find(item.begin(), item.end(), uint8_t(0)));
}

std::optional<std::array<float, 4>> FlatMessage::Rect(std::string_view name) const
{
    const Field* f = Find(name, kRectType);
    if (!f || f->items[0].size() != 16) return std::nullopt;
    std::array<float, 4> rect;
    for (size_t i = 0; i < 4; ++i) rect[i] = std::bit_cast<float>(Word(f->items[0].data() + 4 * i));
    return rect;
}

const std::vector<uint8_t>* FlatMessage::Raw(std::string_view name) const
{
    const Field* f = Find(name, kRawType);
    return f ? &f->items[0] : nullptr;
}
