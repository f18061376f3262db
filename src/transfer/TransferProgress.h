#pragma once

#include <cstdint>
#include <string>

namespace hl {

// The progress text of a running transfer: the whole percentage, "% ", then the speed with its
// unit and no "/s" -- "Bytes" below 1,024 bytes per second, else whole kilobytes ("KB"):
// "42% 17KB", "3% 800Bytes".
class TransferProgress {
public:
    // done * 100 / total, truncated, in 64-bit arithmetic so that no 32-bit size wraps it;
    // never above 100, and 0 when total is 0.
    static uint32_t Percent(uint32_t done, uint32_t total);
    // Bytes per second over `elapsedSeconds`, which counts as at least 1.
    static uint32_t Speed(uint32_t done, uint64_t elapsedSeconds);
    static std::string Text(uint32_t done, uint32_t total, uint64_t elapsedSeconds);
};

}  // namespace hl
