#pragma once

#include <cstdint>

namespace kit {

// Rectangle as left, top, right, bottom (inclusive edges, screen coordinates).
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

}  // namespace kit

namespace kit {

// A colour with alpha; settings keep only red, green and blue (as 0x00RRGGBB).
struct Color {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Color&) const = default;
};

}  // namespace kit
