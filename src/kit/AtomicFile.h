#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace kit {

// Writes beside the target and renames over it, so a crash leaves the old file or the new one,
// never half of one. The new file gets `mode` before any byte is written. A path that is a
// symbolic link is written through it: its target is replaced, the link stays.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode);

}  // namespace kit
