// A tracker's answer, cut at an arbitrary point, must never be read past its end, and reading
// it in two pieces must give exactly what reading it whole gives.
#include "engine/TrackerParser.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t cut = data[0] % size;
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    hl::TrackerParser whole, pieces;
    std::vector<hl::TrackerServer> a, b;
    whole.Feed(bytes, &a);
    pieces.Feed(bytes.first(std::min(cut, bytes.size())), &b);
    pieces.Feed(bytes.subspan(std::min(cut, bytes.size())), &b);
    if (a.size() != b.size() || whole.Finish() != pieces.Finish()) abort();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].description != b[i].description ||
            a[i].port != b[i].port || a[i].address != b[i].address)
            abort();
        if (a[i].name.size() > 255 || a[i].description.size() > 255) abort();
    }
    return 0;
}
