#pragma once

#include "engine/EngineClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace kobtest {

// A clock that moves only when the test says so. It counts how often it is read, so a test can
// wait until the engine has looked at the new time before it checks what the engine did.
class ManualClock : public EngineClock {
public:
    explicit ManualClock(int64_t start = 1000000) : m_now(start) {}

    int64_t NowSeconds() const override
    {
        m_reads.fetch_add(1);
        return m_now.load();
    }

    void Set(int64_t seconds) { m_now = seconds; }
    void Advance(int64_t seconds) { m_now += seconds; }
    int64_t Now() const { return m_now.load(); }
    uint64_t Reads() const { return m_reads.load(); }

    // Waits until the clock has been read `count` more times (or the time limit passes).
    bool WaitForReads(uint64_t count, std::chrono::milliseconds timeout) const
    {
        const uint64_t target = Reads() + count;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Reads() < target) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    std::atomic<int64_t> m_now;
    mutable std::atomic<uint64_t> m_reads{0};
};

}  // namespace kobtest
