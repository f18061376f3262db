#pragma once

#include "engine/Field.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace hl {

// Walks the fields of a received body: the bytes after the 2-byte field count. The field count
// itself is not trusted. A field header is read only while more than 4 bytes remain, so a
// zero-length field in the very last 4 bytes is not delivered; a field whose length runs past
// the end stops the walk, and the fields before it stand. Nothing outside the span is read.
//
//   FieldReader reader(FieldBytesOf(transaction));
//   while (auto field = reader.Next()) { ... }
class FieldReader {
public:
    // maxFields limits the walk for the readers that go by the header's count instead.
    explicit FieldReader(std::span<const uint8_t> body, size_t maxFields = SIZE_MAX)
        : m_body(body), m_left(maxFields)
    {
    }

    // The next field, or nullopt at the end (also after a damaged field).
    std::optional<Field> Next();

    // Body bytes consumed so far.
    size_t Consumed() const { return m_consumed; }
    // True when the walk stopped at a field that announced more than remained.
    bool Truncated() const { return m_truncated; }

private:
    std::span<const uint8_t> m_body;
    size_t m_consumed = 0;
    size_t m_left;
    bool m_truncated = false;
};

// Calls f(const Field&) for every field of the body in order. If f returns bool, false stops.
template <typename F>
void ForEachField(std::span<const uint8_t> body, F&& f)
{
    FieldReader reader(body);
    while (auto field = reader.Next()) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, const Field&>, bool>) {
            if (!f(*field)) return;
        } else {
            f(*field);
        }
    }
}

}  // namespace hl
