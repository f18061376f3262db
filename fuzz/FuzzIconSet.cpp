// The icon set reader on hostile bytes: each input is read once as a whole container and once
// as the single picture record of an otherwise valid container, so that mutations reach the
// picture decoder without first having to keep a directory intact.
// Run with -close_fd_mask=1: broken records are reported on standard output.

#include "store/HLDat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// Header, one name table (icon 128, empty name), the record, the directory.
std::vector<uint8_t> WrapRecord(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out{'A', 'W', 'R', 'Z', 0, 1};
    out.resize(32, 0);
    Put32(out, 1);
    Put32(out, 128);
    out.insert(out.end(), {0, 0, 0, 0});
    const uint32_t recordAt = uint32_t(out.size());
    out.insert(out.end(), data, data + size);
    while (out.size() % 4) out.push_back(0);
    const uint32_t dir = uint32_t(out.size());
    out[24 + 3] = 16 + 24 + 16;
    out[28] = uint8_t((dir - 32) >> 24);
    out[29] = uint8_t((dir - 32) >> 16);
    out[30] = uint8_t((dir - 32) >> 8);
    out[31] = uint8_t(dir - 32);
    Put32(out, dir);
    Put32(out, 7);
    out.insert(out.end(), {'%', '_', 'n', 'm'});
    Put32(out, 1);
    out.insert(out.end(), {'I', 'C', 'O', 'N'});
    Put32(out, 0);
    Put32(out, 12);
    Put32(out, 32);
    out.insert(out.end(), {'I', 'C', 'O', 'N'});
    Put32(out, 1);
    Put32(out, 128);
    Put32(out, 0);
    Put32(out, uint32_t(size));
    Put32(out, recordAt);
    return out;
}

void Exercise(std::vector<uint8_t> bytes)
{
    HLDat dat("");
    if (!dat.InitFromBytes(std::move(bytes))) {
        if (dat.GetIcon(128) || dat.CountIcons() != 0) std::abort();
        return;
    }
    const std::vector<uint16_t> numbers = dat.IconNumbers();
    if (numbers.size() != dat.CountIcons()) std::abort();
    std::vector<std::vector<uint8_t>> first;
    for (uint16_t n : numbers) {
        auto image = dat.GetBitmap(n);
        if (image && image->rgba.size() != size_t(image->width) * image->height * 4) std::abort();
        first.push_back(image ? image->rgba : std::vector<uint8_t>{});
        auto icon = dat.get_icon(n);
        if (image.has_value() != icon.has_value()) std::abort();
    }
    // Decoding again after a reset must give the same pictures.
    dat.Reset();
    for (size_t i = 0; i < numbers.size(); ++i) {
        auto image = dat.GetIcon(numbers[i]);
        if (!first[i].empty() && (!image || image->rgba != first[i])) std::abort();
    }
    dat.GetIcon(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Exercise(std::vector<uint8_t>(data, data + size));
    Exercise(WrapRecord(data, size));
    return 0;
}
