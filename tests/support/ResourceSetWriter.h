#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Builds, for tests, the files the resource-form icon set reader reads: flattened message
// records, archived pictures in them, and resource files holding those, in the documented
// layouts and in either byte order.
namespace resset {

using Bytes = std::vector<uint8_t>;

// One field of a flattened message; several items make an array.
struct FlatField {
    std::string name;
    uint32_t type;
    std::vector<Bytes> items;
    bool fixedSize = true;
};

Bytes Flatten(uint32_t what, const std::vector<FlatField>& fields, bool little = true);

Bytes Int32Item(int32_t value, bool little = true);
Bytes RectItem(float left, float top, float right, float bottom, bool little = true);
Bytes StringItem(const std::string& text);

// An archived w × h picture in the given colour space code, pixels as that space lays them out
// (rowBytes 0: packed rows).
Bytes ArchivedPicture(uint32_t width, uint32_t height, int32_t space, const Bytes& pixels,
                      int32_t rowBytes = 0, bool little = true);
// A w × h picture of one colour in the 32-bit space with alpha.
Bytes SolidPicture(std::array<uint8_t, 4> rgba, uint32_t width = 2, uint32_t height = 2,
                   bool little = true);

struct Resource {
    uint32_t type;
    int32_t id;
    std::string name;
    Bytes data;
};

// A resource file: "RS\0\0" (little-endian) or the big-endian container.
Bytes ResourceFile(const std::vector<Resource>& resources, bool little = true);

// A resource-form icon set: "numicons" = count (or the number of pictures when negative) and
// one raw resource per picture, in the order given.
Bytes IconResourceSet(const std::vector<std::pair<int32_t, Bytes>>& pictures, int32_t count = -1,
                      bool little = true);

}  // namespace resset
