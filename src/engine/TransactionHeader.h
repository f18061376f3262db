#pragma once

#include "engine/ByteOrder.h"

#include <cstdint>
#include <optional>
#include <span>

namespace hl {

// The 20-byte header in front of every transaction, both directions.
struct TransactionHeader {
    uint32_t typeWord = 0;  // flags << 24 | reply flag << 16 | type
    uint32_t id = 0;
    uint32_t errorCode = 0;  // 0 is success in a reply
    uint32_t totalSize = 0;  // body bytes, the 2-byte field count included
    uint32_t dataSize = 0;   // the same as totalSize in everything we send

    uint8_t Flags() const { return uint8_t(typeWord >> 24); }
    bool IsReply() const { return uint8_t(typeWord >> 16) != 0; }
    uint16_t Type() const { return uint16_t(typeWord); }

    // Body bytes that follow the field count: what the receiver still reads after its first
    // 22 bytes. A total size of 0 or 1 cannot hold a field count and is taken as it stands.
    uint32_t BytesAfterFieldCount() const { return totalSize > 1 ? totalSize - 2 : totalSize; }

    // Reads the first 20 bytes; nullopt when fewer are given.
    static std::optional<TransactionHeader> Parse(std::span<const uint8_t> bytes);

    void AppendTo(Bytes& out) const;
};

// The 16-bit field count at bytes 20..21 of a received transaction; 0 when it is not there.
uint16_t FieldCountOf(std::span<const uint8_t> transaction);

// The field bytes of a received transaction: everything after its first 22 bytes.
std::span<const uint8_t> FieldBytesOf(std::span<const uint8_t> transaction);

}  // namespace hl
