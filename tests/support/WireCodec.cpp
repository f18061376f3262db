#include "WireCodec.h"

namespace kobtest {

namespace {

uint64_t ReadNumber(std::span<const uint8_t> bytes)
{
    uint64_t value = 0;
    for (uint8_t b : bytes) value = value << 8 | b;
    return value;
}

void Append(WireBytes& out, uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

}  // namespace

std::optional<WireHeader> WireHeader::Read(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kSize) return std::nullopt;
    WireHeader h;
    h.typeWord = uint32_t(ReadNumber(bytes.subspan(0, 4)));
    h.flags = bytes[0];
    h.isReply = bytes[1];
    h.type = uint16_t(ReadNumber(bytes.subspan(2, 2)));
    h.id = uint32_t(ReadNumber(bytes.subspan(4, 4)));
    h.error = uint32_t(ReadNumber(bytes.subspan(8, 4)));
    h.totalSize = uint32_t(ReadNumber(bytes.subspan(12, 4)));
    h.dataSize = uint32_t(ReadNumber(bytes.subspan(16, 4)));
    return h;
}

uint64_t WireField::Integer() const
{
    switch (data.size()) {
        case 1:
        case 2:
        case 4:
        case 8:
            return ReadNumber(data);
        default:
            return 0;
    }
}

WireFields::WireFields(std::span<const uint8_t> transaction)
{
    if (transaction.size() < WireHeader::kSize + 2) return;
    m_announced = uint16_t(ReadNumber(transaction.subspan(WireHeader::kSize, 2)));
    std::span<const uint8_t> rest = transaction.subspan(WireHeader::kSize + 2);
    for (uint16_t i = 0; i < m_announced; ++i) {
        if (rest.size() < 4) {
            m_broken = true;
            return;
        }
        const auto id = uint16_t(ReadNumber(rest.subspan(0, 2)));
        const auto length = size_t(ReadNumber(rest.subspan(2, 2)));
        if (rest.size() - 4 < length) {
            m_broken = true;
            return;
        }
        m_fields.push_back({id, WireBytes(rest.begin() + 4, rest.begin() + 4 + length)});
        rest = rest.subspan(4 + length);
    }
    if (!rest.empty()) m_broken = true;  // bytes the count does not cover
}

const WireField* WireFields::Find(uint16_t id) const
{
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

uint64_t WireFields::Integer(uint16_t id, uint64_t fallback) const
{
    const WireField* f = Find(id);
    return f ? f->Integer() : fallback;
}

std::string WireFields::Text(uint16_t id) const
{
    const WireField* f = Find(id);
    return f ? f->Text() : std::string();
}

WireBuilder::WireBuilder(uint32_t typeWord, uint32_t id) : m_typeWord(typeWord), m_id(id) {}

WireBuilder& WireBuilder::SetErrorCode(uint32_t code)
{
    m_error = code;
    return *this;
}

WireBuilder& WireBuilder::SetDataSize(uint32_t size)
{
    m_dataSize = size;
    return *this;
}

WireBuilder& WireBuilder::AddBytes(uint16_t fieldId, std::span<const uint8_t> data)
{
    if (data.size() > 0xFFFF) {
        m_failed = true;
        return *this;
    }
    Append(m_fields, fieldId, 2);
    Append(m_fields, data.size(), 2);
    m_fields.insert(m_fields.end(), data.begin(), data.end());
    ++m_count;
    return *this;
}

WireBuilder& WireBuilder::AddText(uint16_t fieldId, std::string_view text)
{
    return AddBytes(fieldId, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

WireBuilder& WireBuilder::AddInt8(uint16_t fieldId, uint8_t value)
{
    const uint8_t b[] = {value};
    return AddBytes(fieldId, b);
}

WireBuilder& WireBuilder::AddInt16(uint16_t fieldId, uint16_t value)
{
    WireBytes b;
    Append(b, value, 2);
    return AddBytes(fieldId, b);
}

WireBuilder& WireBuilder::AddInt32(uint16_t fieldId, uint32_t value)
{
    WireBytes b;
    Append(b, value, 4);
    return AddBytes(fieldId, b);
}

WireBuilder& WireBuilder::AddInt64(uint16_t fieldId, uint64_t value)
{
    WireBytes b;
    Append(b, value, 8);
    return AddBytes(fieldId, b);
}

std::optional<WireBytes> WireBuilder::Build() const
{
    if (m_failed) return std::nullopt;
    const uint32_t body = uint32_t(2 + m_fields.size());
    WireBytes out;
    out.reserve(WireHeader::kSize + body);
    Append(out, m_typeWord, 4);
    Append(out, m_id, 4);
    Append(out, m_error, 4);
    Append(out, body, 4);
    Append(out, m_dataSize.value_or(body), 4);
    Append(out, m_count, 2);
    out.insert(out.end(), m_fields.begin(), m_fields.end());
    return out;
}

void PutU16(WireBytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutU32(WireBytes& out, uint32_t v)
{
    PutU16(out, uint16_t(v >> 16));
    PutU16(out, uint16_t(v));
}

void PutText(WireBytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::string> PathOf(const WireFields& fields, uint16_t id)
{
    const WireField* field = fields.Find(id);
    if (!field || field->data.size() < 2) return {};
    const WireBytes& d = field->data;
    const size_t count = size_t(d[0]) << 8 | d[1];
    std::vector<std::string> levels;
    size_t at = 2;
    for (size_t i = 0; i < count; ++i) {
        if (at + 3 > d.size() || at + 3 + d[at + 2] > d.size()) return {};
        levels.emplace_back(d.begin() + long(at + 3), d.begin() + long(at + 3 + d[at + 2]));
        at += 3 + d[at + 2];
    }
    return levels;
}

}  // namespace kobtest
