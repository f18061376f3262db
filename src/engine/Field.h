#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hl {

// Reads integer field data of any width servers use: 1, 2, 4 or 8 bytes, big-endian (they pick
// the smallest that holds the value: a reference below 65,536 as 2 bytes, a size over 4 GiB as
// 8). Odd widths read the widest of those that fits (3 bytes: the first 2; 5 to 7: the first
// 4; more than 8: the first 8). No bytes is 0; nothing past the data is read.
uint64_t ReadFieldInteger64(std::span<const uint8_t> data);
// The same for numbers kept in 32 bits: a value above 0xFFFFFFFF gives 0xFFFFFFFF instead of
// its low half, so an 8-byte size never shrinks to a small one.
uint32_t ReadFieldInteger(std::span<const uint8_t> data);

// Login and password travel as each byte's complement (0xFF - byte). The same call undoes it.
std::string Complement(std::string_view bytes);

// One received field. The data is a view into the caller's buffer: keep that buffer alive
// while the field is in use.
struct Field {
    uint16_t id = 0;
    std::span<const uint8_t> data;

    uint32_t Integer() const { return ReadFieldInteger(data); }
    uint64_t Integer64() const { return ReadFieldInteger64(data); }
    // The raw wire bytes, without any encoding conversion.
    std::string Text() const
    {
        return std::string(reinterpret_cast<const char*>(data.data()), data.size());
    }
};

}  // namespace hl
