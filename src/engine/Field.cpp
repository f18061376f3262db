#include "engine/Field.h"

#include "engine/ByteOrder.h"

namespace hl {

uint64_t ReadFieldInteger64(std::span<const uint8_t> data)
{
    if (data.size() >= 8) return GetU64(data, 0);
    if (data.size() >= 4) return GetU32(data, 0);
    if (data.size() >= 2) return GetU16(data, 0);
    if (data.size() == 1) return data[0];
    return 0;
}

uint32_t ReadFieldInteger(std::span<const uint8_t> data)
{
    const uint64_t value = ReadFieldInteger64(data);
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

std::string Complement(std::string_view bytes)
{
    std::string out(bytes);
    for (char& c : out) c = char(0xFF - uint8_t(c));
    return out;
}

}  // namespace hl
