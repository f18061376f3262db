#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

std::string Base64Encode(const uint8_t* data, size_t size);
// Standard alphabet with padding; nullopt for anything else.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace kit
