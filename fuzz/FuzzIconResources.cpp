// The resource-form icon set reader on hostile bytes: each input is read once as a whole
// resource file and once as the archived picture of one icon, so that mutations reach the
// message and picture decoders without first having to keep a resource index intact.

#include "store/ArchivedBitmap.h"
#include "store/HIconSet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void CheckImage(const std::optional<IconImage>& image)
{
    if (!image) return;
    if (image->width == 0 || image->height == 0 || image->width > ArchivedBitmap::kMaxSide ||
        image->height > ArchivedBitmap::kMaxSide ||
        image->rgba.size() != size_t(image->width) * image->height * 4)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HIconSet set;
    set.OpenBytes(std::vector<uint8_t>(data, data + size), false);
    std::atomic<bool> stop{false};
    std::vector<int16_t> numbers;
    set.Gather(
        stop, [](int32_t) {},
        [&](const std::vector<int16_t>& n) { numbers.insert(numbers.end(), n.begin(), n.end()); });
    for (int16_t n : numbers) CheckImage(set.GetIcon(uint16_t(n)));
    CheckImage(set.GetIcon(128));
    set.Reload(true);
    CheckImage(set.GetIcon(0));

    CheckImage(ArchivedBitmap::FromBytes(std::span<const uint8_t>(data, size)));
    return 0;
}
