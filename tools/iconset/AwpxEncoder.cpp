#include "AwpxEncoder.h"

#include "IconColours.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

const IconColour& ColourOf(char key)
{
    if (key == kClear) return kTransparentKey;
    for (const auto& c : kIconColours) {
        if (c.key == key) return c;
    }
    // A picture with a typo in it must not pass quietly into the build.
    std::fprintf(stderr, "iconset: unknown colour key '%c'\n", key);
    std::exit(1);
}

}  // namespace

std::vector<uint8_t> EncodeAwpx(const PixelCanvas& canvas)
{
    const uint32_t width = uint32_t(canvas.Width());
    const uint32_t height = uint32_t(canvas.Height());
    const uint32_t rowLength = (width + 3) & ~3u;

    // Palette: the transparent key first, then each colour in order of first use.
    std::vector<char> keys{kClear};
    std::array<int, 256> indexOf;
    indexOf.fill(-1);
    indexOf[uint8_t(kClear)] = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const char key = canvas.At(int(x), int(y));
            if (indexOf[uint8_t(key)] < 0) {
                ColourOf(key);
                indexOf[uint8_t(key)] = int(keys.size());
                keys.push_back(key);
            }
        }
    }

    std::vector<uint8_t> out(64, 0);
    out[0] = 'A', out[1] = 'W', out[2] = 'P', out[3] = 'X';
    out[5] = 1;  // format
    Set32(out, 16, width);
    Set32(out, 20, height);
    Set32(out, 24, rowLength);
    out[44] = kTransparentKey.red;
    out[45] = kTransparentKey.green;
    out[46] = kTransparentKey.blue;
    Set32(out, 48, uint32_t(keys.size()));
    out[56] = 8;  // bits per pixel
    out[61] = 1;  // transparency on
    for (char key : keys) {
        const IconColour& c = ColourOf(key);
        out.insert(out.end(), {c.red, c.green, c.blue, 0});
    }
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < rowLength; ++x) {
            out.push_back(x < width ? uint8_t(indexOf[uint8_t(canvas.At(int(x), int(y)))]) : 0);
        }
    }
    return out;
}
