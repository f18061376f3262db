#include "transfer/TransferProgress.h"

#include <algorithm>

namespace hl {

uint32_t TransferProgress::Percent(uint32_t done, uint32_t total)
{
    if (total == 0) return 0;
    return uint32_t(uint64_t(std::min(done, total)) * 100 / total);
}

uint32_t TransferProgress::Speed(uint32_t done, uint64_t elapsedSeconds)
{
    return uint32_t(done / std::max<uint64_t>(elapsedSeconds, 1));
}

std::string TransferProgress::Text(uint32_t done, uint32_t total, uint64_t elapsedSeconds)
{
    const uint32_t speed = Speed(done, elapsedSeconds);
    std::string text = std::to_string(Percent(done, total)) + "% ";
    if (speed < 1024)
        text += std::to_string(speed) + "Bytes";
    else
        text += std::to_string(speed / 1024) + "KB";
    return text;
}

}  // namespace hl
