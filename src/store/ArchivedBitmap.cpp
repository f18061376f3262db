#include "store/ArchivedBitmap.h"

#include "store/FlatMessage.h"

#include <cmath>

namespace {

// The platform's colour space codes.
constexpr int32_t kRgb32 = 0x0008;
constexpr int32_t kRgba32 = 0x2008;
constexpr int32_t kRgb32Big = 0x1008;
constexpr int32_t kRgba32Big = 0x3008;
constexpr int32_t kRgb24 = 0x0003;
constexpr int32_t kRgb24Big = 0x1003;
constexpr int32_t kGray8 = 0x0002;

struct Layout {
    uint32_t bytes;  // per pixel
    int red, green, blue;
    int alpha;  // -1: none
};

std::optional<Layout> LayoutOf(int32_t space)
{
    switch (space) {
        case kRgb32:
            return Layout{4, 2, 1, 0, -1};
        case kRgba32:
            return Layout{4, 2, 1, 0, 3};
        case kRgb32Big:
            return Layout{4, 1, 2, 3, -1};
        case kRgba32Big:
            return Layout{4, 1, 2, 3, 0};
        case kRgb24:
            return Layout{3, 2, 1, 0, -1};
        case kRgb24Big:
            return Layout{3, 0, 1, 2, -1};
        case kGray8:
            return Layout{1, 0, 0, 0, -1};
        default:
            return std::nullopt;
    }
}

// Pixels of this colour are not drawn where the picture has no alpha channel.
bool IsTransparentMagic(uint8_t r, uint8_t g, uint8_t b)
{
    return r == 0x77 && g == 0x74 && b == 0x77;
}

bool IsBitmapArchive(const FlatMessage& archive)
{
    for (size_t i = 0;; ++i) {
        auto name = archive.String("class", i);
        if (!name) return false;
        if (*name == "BBitmap") return true;
    }
}

// A frame side in pixels: the frame includes both of its edges.
std::optional<uint32_t> Side(float low, float high)
{
    if (!std::isfinite(low) || !std::isfinite(high)) return std::nullopt;
    const double side = std::floor(double(high)) - std::floor(double(low)) + 1;
    if (side < 1 || side > ArchivedBitmap::kMaxSide) return std::nullopt;
    return uint32_t(side);
}

}  // namespace

std::optional<IconImage> ArchivedBitmap::Instantiate(const FlatMessage& archive)
{
    if (!IsBitmapArchive(archive)) return std::nullopt;
    const auto frame = archive.Rect("_frame");
    const auto space = archive.Int32("_cspace");
    const auto rowBytes = archive.Int32("_rowbytes");
    const std::vector<uint8_t>* data = archive.Raw("_data");
    if (!frame || !space || !rowBytes || !data) return std::nullopt;
    const auto layout = LayoutOf(*space);
    const auto width = Side((*frame)[0], (*frame)[2]);
    const auto height = Side((*frame)[1], (*frame)[3]);
    if (!layout || !width || !height) return std::nullopt;
    // The row length comes from the archive: it must hold a row, and the data every row.
    const uint64_t rowUsed = uint64_t(*width) * layout->bytes;
    if (*rowBytes < 0 || uint64_t(*rowBytes) < rowUsed) return std::nullopt;
    if (uint64_t(*rowBytes) * (*height - 1) + rowUsed > data->size()) return std::nullopt;

    IconImage image;
    image.width = *width;
    image.height = *height;
    image.rgba.resize(size_t(*width) * *height * 4);
    uint8_t* out = image.rgba.data();
    for (uint32_t y = 0; y < *height; ++y) {
        const uint8_t* p = data->data() + size_t(y) * size_t(*rowBytes);
        for (uint32_t x = 0; x < *width; ++x, p += layout->bytes, out += 4) {
            const uint8_t r = p[layout->red], g = p[layout->green], b = p[layout->blue];
            uint8_t a = layout->alpha >= 0 ? p[layout->alpha] : 255;
            if (layout->alpha < 0 && layout->bytes > 1 && IsTransparentMagic(r, g, b)) a = 0;
            if (a == 0) {
                out[0] = out[1] = out[2] = 255;
            } else {
                out[0] = r;
                out[1] = g;
                out[2] = b;
            }
            out[3] = a;
        }
    }
    return image;
}

std::optional<IconImage> ArchivedBitmap::FromBytes(std::span<const uint8_t> bytes)
{
    auto archive = FlatMessage::Unflatten(bytes);
    if (!archive) return std::nullopt;
    return Instantiate(*archive);
}
