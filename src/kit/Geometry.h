#pragma once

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
