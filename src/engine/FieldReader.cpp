#include "engine/FieldReader.h"

#include "engine/ByteOrder.h"
#include "engine/HLProtocol.h"

namespace hl {

std::optional<Field> FieldReader::Next()
{
    if (m_truncated || m_left == 0) return std::nullopt;
    const size_t size = m_body.size();
    if (m_consumed + kFieldHeaderSize >= size) return std::nullopt;
    Field field;
    field.id = GetU16(m_body, m_consumed);
    const size_t length = GetU16(m_body, m_consumed + 2);
    if (length > size - m_consumed - kFieldHeaderSize) {
        m_truncated = true;
        return std::nullopt;
    }
    field.data = m_body.subspan(m_consumed + kFieldHeaderSize, length);
    m_consumed += kFieldHeaderSize + length;
    --m_left;
    return field;
}

}  // namespace hl
