#include "engine/TransactionBuilder.h"

#include "engine/Field.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/TransactionHeader.h"

namespace hl {

TransactionBuilder& TransactionBuilder::SetErrorCode(uint32_t code)
{
    m_errorCode = code;
    return *this;
}

bool TransactionBuilder::Begin(uint16_t fieldId, size_t length)
{
    if (!Ok()) return false;
    if (length > kMaxFieldData) {
        m_error = CodecError::FieldTooLong;
        return false;
    }
    if (m_fieldCount == 0xFFFF) {
        m_error = CodecError::TooManyFields;
        return false;
    }
    if (m_fields.size() + kFieldHeaderSize + length > UINT32_MAX - kFieldCountSize) {
        m_error = CodecError::TooLarge;
        return false;
    }
    PutU16(m_fields, fieldId);
    PutU16(m_fields, uint16_t(length));
    ++m_fieldCount;
    return true;
}

TransactionBuilder& TransactionBuilder::AddInt16(uint16_t fieldId, uint16_t value)
{
    if (Begin(fieldId, 2)) PutU16(m_fields, value);
    return *this;
}

TransactionBuilder& TransactionBuilder::AddInt32(uint16_t fieldId, uint32_t value)
{
    if (Begin(fieldId, 4)) PutU32(m_fields, value);
    return *this;
}

TransactionBuilder& TransactionBuilder::AddInt64(uint16_t fieldId, uint64_t value)
{
    if (Begin(fieldId, 8)) PutU64(m_fields, value);
    return *this;
}

TransactionBuilder& TransactionBuilder::AddInteger(uint16_t fieldId, uint64_t value)
{
    if (value <= UINT16_MAX) return AddInt16(fieldId, uint16_t(value));
    if (value <= UINT32_MAX) return AddInt32(fieldId, uint32_t(value));
    return AddInt64(fieldId, value);
}

TransactionBuilder& TransactionBuilder::AddBytes(uint16_t fieldId, std::span<const uint8_t> data)
{
    if (Begin(fieldId, data.size())) PutBytes(m_fields, data);
    return *this;
}

TransactionBuilder& TransactionBuilder::AddText(uint16_t fieldId, std::string_view text)
{
    return AddBytes(fieldId, AsBytes(text));
}

TransactionBuilder& TransactionBuilder::AddComplemented(uint16_t fieldId, std::string_view text)
{
    return AddText(fieldId, Complement(text));
}

TransactionBuilder& TransactionBuilder::AddPath(uint16_t fieldId, std::string_view path,
                                                char separator, bool folderOnly)
{
    if (!Ok()) return *this;
    CodecError error = CodecError::None;
    std::optional<Bytes> data = EncodePathData(path, separator, folderOnly, &error);
    if (!data) {
        m_error = error;
        return *this;
    }
    return AddBytes(fieldId, *data);
}

TransactionBuilder& TransactionBuilder::AddPathLevels(uint16_t fieldId,
                                                      std::span<const std::string_view> levels)
{
    if (!Ok()) return *this;
    CodecError error = CodecError::None;
    std::optional<Bytes> data = EncodePathLevels(levels, &error);
    if (!data) {
        m_error = error;
        return *this;
    }
    return AddBytes(fieldId, *data);
}

std::optional<Bytes> TransactionBuilder::Build() const
{
    if (!Ok()) return std::nullopt;
    const size_t body = kFieldCountSize + m_fields.size();
    TransactionHeader header;
    header.typeWord = m_typeWord;
    header.id = m_id;
    header.errorCode = m_errorCode;
    header.totalSize = uint32_t(body);
    header.dataSize = uint32_t(body);
    Bytes out;
    out.reserve(kHeaderSize + body);
    header.AppendTo(out);
    PutU16(out, uint16_t(m_fieldCount));
    PutBytes(out, m_fields);
    return out;
}

}  // namespace hl
