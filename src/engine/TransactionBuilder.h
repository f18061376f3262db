#pragma once

#include "engine/ByteOrder.h"
#include "engine/CodecError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hl {

// Lays out one transaction: 20-byte header (type word, id, error code, total size = data size
// = body length), the 16-bit field count, then the fields in the order they were added.
// Adders chain; the first value that does not fit its wire form marks the builder failed, and
// Build() then gives nullopt and Error() says why. Nothing is cut to fit.
//
//   auto bytes = TransactionBuilder(TRAN_CHAT_SEND, id).AddText(FIELD_DATA, line).Build();
class TransactionBuilder {
public:
    TransactionBuilder(uint32_t typeWord, uint32_t id) : m_typeWord(typeWord), m_id(id) {}

    // For replies a test server writes; requests always carry 0.
    TransactionBuilder& SetErrorCode(uint32_t code);

    TransactionBuilder& AddInt16(uint16_t fieldId, uint16_t value);
    TransactionBuilder& AddInt32(uint16_t fieldId, uint32_t value);
    TransactionBuilder& AddInt64(uint16_t fieldId, uint64_t value);
    // The smallest of 2, 4 or 8 bytes that holds the value, as servers and later clients send.
    TransactionBuilder& AddInteger(uint16_t fieldId, uint64_t value);
    TransactionBuilder& AddBytes(uint16_t fieldId, std::span<const uint8_t> data);
    // Raw wire text, no terminator, no conversion.
    TransactionBuilder& AddText(uint16_t fieldId, std::string_view text);
    // Login and password: each byte complemented.
    TransactionBuilder& AddComplemented(uint16_t fieldId, std::string_view text);
    // A path field from a path string (see PathField.h).
    TransactionBuilder& AddPath(uint16_t fieldId, std::string_view path, char separator,
                                bool folderOnly);
    // A path field from levels already split.
    TransactionBuilder& AddPathLevels(uint16_t fieldId, std::span<const std::string_view> levels);

    size_t FieldCount() const { return m_fieldCount; }
    bool Ok() const { return m_error == CodecError::None; }
    CodecError Error() const { return m_error; }

    // The whole transaction, or nullopt after a failed adder.
    std::optional<Bytes> Build() const;

private:
    bool Begin(uint16_t fieldId, size_t length);

    uint32_t m_typeWord;
    uint32_t m_id;
    uint32_t m_errorCode = 0;
    size_t m_fieldCount = 0;
    Bytes m_fields;
    CodecError m_error = CodecError::None;
};

}  // namespace hl
