#pragma once

#include "PixelCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

// One picture of the set under its icon number and name.
struct UserIcon {
    uint16_t number;
    std::string name;
    PixelCanvas picture;
};

// Every picture is this size, the size of a row in a user list.
inline constexpr int kIconWidth = 32;
inline constexpr int kIconHeight = 16;

std::vector<UserIcon> DrawFaceIcons();
std::vector<UserIcon> DrawAnimalIcons();
std::vector<UserIcon> DrawThingIcons();
