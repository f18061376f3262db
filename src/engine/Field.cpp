#include "engine/Field.h"

#include "engine/ByteOrder.h"

namespace hl {

uint32_t ReadFieldInteger(std::span<const uint8_t> data)
{
    if (data.size() > 3) return GetU32(data, 0);
    if (data.size() >= 2) return GetU16(data, 0);
    if (data.size() == 1) return data[0];
    return 0;
}

std::string Complement(std::string_view bytes)
{
    std::string out(bytes);
    for (char& c : out) c = char(0xFF - uint8_t(c));
    return out;
}

}  // namespace hl
