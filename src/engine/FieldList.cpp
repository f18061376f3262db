#include "engine/FieldList.h"

#include "engine/FieldReader.h"
#include "engine/TransactionHeader.h"

namespace hl {

FieldList::FieldList(std::span<const uint8_t> body)
{
    FieldReader reader(body);
    while (auto field = reader.Next()) m_fields.push_back(*field);
    m_truncated = reader.Truncated();
}

FieldList FieldList::FromTransaction(std::span<const uint8_t> transaction)
{
    return FieldList(FieldBytesOf(transaction));
}

const Field* FieldList::Find(uint16_t id) const
{
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

std::vector<Field> FieldList::All(uint16_t id) const
{
    std::vector<Field> out;
    for (const Field& f : m_fields) {
        if (f.id == id) out.push_back(f);
    }
    return out;
}

uint32_t FieldList::Integer(uint16_t id, uint32_t fallback) const
{
    const Field* f = Find(id);
    return f ? f->Integer() : fallback;
}

uint64_t FieldList::Integer64(uint16_t id, uint64_t fallback) const
{
    const Field* f = Find(id);
    return f ? f->Integer64() : fallback;
}

std::string FieldList::Text(uint16_t id) const
{
    const Field* f = Find(id);
    return f ? f->Text() : std::string();
}

}  // namespace hl
