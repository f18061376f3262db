#pragma once

// The fake server's own reading and writing of transactions, written from the protocol's tables
// and sharing nothing with the engine's codec, so that a fault there cannot hide behind the same
// fault here.
//
//   header:  flags (1) reply (1) type (2) id (4) error (4) total size (4) data size (4)
//   body:    field count (2), then per field: id (2) length (2) data
//
// Integers are big-endian. An integer field is 1, 2, 4 or 8 bytes long.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kobtest {

using WireBytes = std::vector<uint8_t>;

struct WireHeader {
    static constexpr size_t kSize = 20;
    uint8_t flags = 0;
    uint8_t isReply = 0;
    uint16_t type = 0;
    uint32_t id = 0;
    uint32_t error = 0;
    uint32_t totalSize = 0;
    uint32_t dataSize = 0;

    uint32_t typeWord = 0;  // the first four bytes as one number: flags, reply flag, type
    uint16_t Type() const { return type; }

    // nullopt when fewer than 20 bytes are given.
    static std::optional<WireHeader> Read(std::span<const uint8_t> bytes);
};

struct WireField {
    uint16_t id = 0;
    WireBytes data;

    // The field read as an unsigned number of 1, 2, 4 or 8 bytes; 0 for any other length.
    uint64_t Integer() const;
    std::string Text() const { return std::string(data.begin(), data.end()); }
};

// The fields of one whole transaction as the client sent it. A field that runs past the end
// marks the list broken and is left out.
class WireFields {
public:
    explicit WireFields(std::span<const uint8_t> transaction);

    const std::vector<WireField>& Fields() const { return m_fields; }
    size_t Size() const { return m_fields.size(); }
    bool Broken() const { return m_broken; }
    // The field count the body announces.
    uint16_t AnnouncedCount() const { return m_announced; }

    // The last field with this id, or null.
    const WireField* Find(uint16_t id) const;
    bool Has(uint16_t id) const { return Find(id) != nullptr; }
    uint64_t Integer(uint16_t id, uint64_t fallback = 0) const;
    std::string Text(uint16_t id) const;

private:
    std::vector<WireField> m_fields;
    uint16_t m_announced = 0;
    bool m_broken = false;
};

// Lays out one transaction the fake server sends. Adders chain.
class WireBuilder {
public:
    WireBuilder(uint32_t typeWord, uint32_t id);

    WireBuilder& SetErrorCode(uint32_t code);
    // Sends this data size instead of the true one, as servers that disagree with themselves do;
    // the total size stays right.
    WireBuilder& SetDataSize(uint32_t size);
    WireBuilder& AddInt8(uint16_t fieldId, uint8_t value);
    WireBuilder& AddInt16(uint16_t fieldId, uint16_t value);
    WireBuilder& AddInt32(uint16_t fieldId, uint32_t value);
    WireBuilder& AddInt64(uint16_t fieldId, uint64_t value);
    WireBuilder& AddBytes(uint16_t fieldId, std::span<const uint8_t> data);
    WireBuilder& AddText(uint16_t fieldId, std::string_view text);

    // The whole transaction; nullopt when a field was longer than 65,535 bytes.
    std::optional<WireBytes> Build() const;

private:
    uint32_t m_typeWord;
    uint32_t m_id;
    uint32_t m_error = 0;
    std::optional<uint32_t> m_dataSize;
    uint16_t m_count = 0;
    WireBytes m_fields;
    bool m_failed = false;
};

// Pieces of records inside fields: big-endian numbers and raw text.
void PutU16(WireBytes& out, uint16_t value);
void PutU32(WireBytes& out, uint32_t value);
void PutText(WireBytes& out, std::string_view text);

// The levels of a path field (file or news path): a level count, then per level two zero
// bytes, a length byte and the name. A missing or damaged field names the root.
std::vector<std::string> PathOf(const WireFields& fields, uint16_t id);

}  // namespace kobtest
