#pragma once

#include <cstdint>

// The colours the icons are drawn with, each named by one character so that a picture can be
// written as rows of text. '.' is no colour: the pixel stays transparent.
struct IconColour {
    char key;
    uint8_t red, green, blue;
};

inline constexpr char kClear = '.';

// Never drawn: the palette's transparent entry, a colour no picture uses.
inline constexpr IconColour kTransparentKey{kClear, 255, 0, 255};

// clang-format off
inline constexpr IconColour kIconColours[] = {
    {'k', 44, 34, 56},    // outline
    {'K', 16, 16, 24},    // black
    {'w', 255, 255, 255}, // white
    {'h', 206, 210, 220}, // light grey
    {'e', 146, 152, 166}, // grey
    {'E', 88, 92, 110},   // dark grey
    {'r', 226, 56, 56},   // red
    {'R', 150, 30, 44},   // dark red
    {'p', 252, 160, 180}, // pink
    {'P', 218, 100, 134}, // rose
    {'o', 248, 146, 44},  // orange
    {'O', 196, 94, 26},   // dark orange
    {'y', 255, 214, 64},  // yellow
    {'Y', 216, 160, 30},  // gold
    {'u', 255, 244, 168}, // pale yellow
    {'l', 150, 220, 90},  // light green
    {'g', 66, 170, 76},   // green
    {'G', 30, 106, 60},   // dark green
    {'c', 136, 200, 252}, // light blue
    {'b', 40, 100, 214},  // cobalt
    {'B', 26, 54, 138},   // dark blue
    {'t', 44, 178, 176},  // teal
    {'v', 156, 98, 214},  // violet
    {'V', 98, 54, 152},   // dark violet
    {'n', 156, 100, 54},  // brown
    {'N', 98, 60, 36},    // dark brown
    {'T', 220, 176, 116}, // tan
    {'s', 252, 214, 178}, // skin
    {'S', 228, 170, 132}, // skin shadow
    {'d', 180, 118, 80},  // dark skin
    {'D', 134, 84, 56},   // dark skin shadow
};
// clang-format on
