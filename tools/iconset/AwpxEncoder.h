#pragma once

#include "PixelCanvas.h"

#include <cstdint>
#include <vector>

// One AWPX record of the picture: an 8-bit palette image whose entry 0 is the transparent key,
// followed by the colours the picture uses, with the transparency flag set.
std::vector<uint8_t> EncodeAwpx(const PixelCanvas& canvas);
