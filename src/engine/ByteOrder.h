#pragma once

// Big-endian reads and appends. Readers take a span that the caller has already checked to be
// long enough; they never look beyond it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hl {

using Bytes = std::vector<uint8_t>;

inline uint16_t GetU16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t((uint16_t(b[at]) << 8) | b[at + 1]);
}

inline uint32_t GetU32(std::span<const uint8_t> b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
}

inline uint64_t GetU64(std::span<const uint8_t> b, size_t at)
{
    return (uint64_t(GetU32(b, at)) << 32) | GetU32(b, at + 4);
}

inline void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void PutU32(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void PutU64(Bytes& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}

inline void PutBytes(Bytes& out, std::span<const uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void PutBytes(Bytes& out, std::string_view bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Raw wire bytes held in a std::string, seen as bytes.
inline std::span<const uint8_t> AsBytes(std::string_view s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

inline std::string_view AsText(std::span<const uint8_t> b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace hl
