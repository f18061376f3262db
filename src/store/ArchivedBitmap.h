#pragma once

#include "store/HLDat.h"

#include <cstdint>
#include <optional>
#include <span>

class FlatMessage;

// A picture archived as a flattened message ("class" "BBitmap", "_frame", "_cspace",
// "_rowbytes", "_data"), turned into our RGBA form. The 32- and 24-bit colour spaces and 8-bit
// grey are read; the alpha channel is kept where the space has one, and pixels of the
// platform's transparent colour become transparent where it has none.
class ArchivedBitmap {
public:
    // Larger pictures are no user icon, whatever the archive claims.
    static constexpr uint32_t kMaxSide = 1024;

    static std::optional<IconImage> Instantiate(const FlatMessage& archive);
    // Unflattens and instantiates; nullopt for anything that is not an archived picture.
    static std::optional<IconImage> FromBytes(std::span<const uint8_t> bytes);
};
