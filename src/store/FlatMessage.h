#pragma once

#include "kit/FourCC.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A message record as the icon sets' home platform flattened it (its "FOB1" form, in either
// byte order): a code and named, typed fields with one or more items each. Read-only, and only
// as far as archived pictures need: the fields stay bytes until asked for as a type.
class FlatMessage {
public:
    static constexpr uint32_t kStringType = kit::FourCC("CSTR");
    static constexpr uint32_t kInt32Type = kit::FourCC("LONG");
    static constexpr uint32_t kRectType = kit::FourCC("RECT");
    static constexpr uint32_t kRawType = kit::FourCC("RAWT");

    struct Field {
        std::string name;
        uint32_t type = 0;
        std::vector<std::vector<uint8_t>> items;
    };

    // Nullopt when the bytes are not such a record or any length in it runs past them.
    static std::optional<FlatMessage> Unflatten(std::span<const uint8_t> bytes);

    uint32_t What() const { return m_what; }
    const std::vector<Field>& Fields() const { return m_fields; }
    const Field* Find(std::string_view name, uint32_t type) const;

    std::optional<int32_t> Int32(std::string_view name) const;
    // A text item without its terminating NUL.
    std::optional<std::string> String(std::string_view name, size_t index = 0) const;
    // left, top, right, bottom.
    std::optional<std::array<float, 4>> Rect(std::string_view name) const;
    const std::vector<uint8_t>* Raw(std::string_view name) const;

private:
    uint32_t Word(const uint8_t* p) const;

    uint32_t m_what = 0;
    bool m_little = true;
    std::vector<Field> m_fields;
};
