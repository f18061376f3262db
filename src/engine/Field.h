#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hl {

// Reads integer field data by the receive rule: more than 3 bytes is a 32-bit number from the
// first 4; 2 or 3 bytes a 16-bit number from the first 2. Shorter data is never read past its
// end: 1 byte is that byte, no bytes is 0.
uint32_t ReadFieldInteger(std::span<const uint8_t> data);

// Login and password travel as each byte's complement (0xFF - byte). The same call undoes it.
std::string Complement(std::string_view bytes);

// One received field. The data is a view into the caller's buffer: keep that buffer alive
// while the field is in use.
struct Field {
    uint16_t id = 0;
    std::span<const uint8_t> data;

    uint32_t Integer() const { return ReadFieldInteger(data); }
    // The raw wire bytes, without any encoding conversion.
    std::string Text() const
    {
        return std::string(reinterpret_cast<const char*>(data.data()), data.size());
    }
};

}  // namespace hl
