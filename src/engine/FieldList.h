#pragma once

#include "engine/Field.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hl {

// All fields of a received body, walked once by FieldReader's rules. Lookups by id give the
// last field with that id, since a later field replaces an earlier one. The fields are views
// into the parsed buffer, which must outlive the list.
class FieldList {
public:
    FieldList() = default;
    // body: the bytes after the field count (FieldBytesOf of a whole transaction).
    explicit FieldList(std::span<const uint8_t> body);

    // The fields of a whole received transaction (header and field count first). Pass exactly
    // the bytes received, not a buffer's spare room, or the spare bytes are walked as fields.
    static FieldList FromTransaction(std::span<const uint8_t> transaction);

    const std::vector<Field>& Fields() const { return m_fields; }
    size_t Size() const { return m_fields.size(); }
    bool Empty() const { return m_fields.empty(); }
    // True when the walk stopped at a field that ran past the end.
    bool Truncated() const { return m_truncated; }

    bool Has(uint16_t id) const { return Find(id) != nullptr; }
    // The last field with this id, or null.
    const Field* Find(uint16_t id) const;
    // The first field of the body whatever its id, or null.
    const Field* First() const { return m_fields.empty() ? nullptr : &m_fields.front(); }
    // Every field with this id in order, for repeated fields such as user entries.
    std::vector<Field> All(uint16_t id) const;

    // Integer of the last field with this id by the receive rule; fallback when absent.
    uint32_t Integer(uint16_t id, uint32_t fallback = 0) const;
    // The same in 64 bits, for sizes.
    uint64_t Integer64(uint16_t id, uint64_t fallback = 0) const;
    // Raw bytes of the last field with this id; empty when absent.
    std::string Text(uint16_t id) const;

private:
    std::vector<Field> m_fields;
    bool m_truncated = false;
};

}  // namespace hl
