#pragma once

#include <cstdint>
#include <string>

namespace kit {

// A four-character code as the big-endian value of its letters: FourCC("MADD").
constexpr uint32_t FourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// For logs and diagnostics: 'MADD' when all four bytes print, else 0x... hex.
std::string FourCCToString(uint32_t code);

}  // namespace kit
