#pragma once

#include "engine/AccessBits.h"

#include <cstdint>
#include <optional>
#include <string>

// Which of the server's access bits each file window command needs. Deleting and moving need
// the folder bit for a folder row and the file bit for a file row.
namespace FileRights {

// The bit a command needs on a row of that kind; nullopt when it needs none (refresh, info).
std::optional<AccessBits::Bit> BitFor(uint32_t what, bool folder);
// Why the command is not allowed, for a tool tip; "" when it is, or when the rights are not
// known (a server that sends none refuses what the user may not do itself).
std::string WhyNot(const std::optional<AccessBits>& access, uint32_t what, bool folder);

}  // namespace FileRights
