#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A canonical RIFF/WAVE file: 16-bit PCM, mono, little-endian, 44-byte header.
std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

// Writes next to the target and renames over it, so an interrupted build never leaves a
// truncated sound behind. Returns false with a reason on failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string* error);
