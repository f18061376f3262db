#pragma once

#include <cstdint>

namespace hl {

// When a running transfer says how far it is: the first bytes at once, then at most once per
// interval, and the last bytes always. A post for every piece woke the window (or the terminal)
// thousands of times a second. Pure: the caller passes the time, in milliseconds.
class ProgressPacer {
public:
    static constexpr int64_t kIntervalMs = 100;

    explicit ProgressPacer(int64_t startMs = 0) : m_start(startMs), m_next(startMs) {}

    // `done` bytes have moved by `nowMs`; true when that is to be posted now.
    bool Moved(uint64_t done, int64_t nowMs)
    {
        m_done = done;
        return Pending() && nowMs >= m_next;
    }
    // Whether moved bytes wait to be posted.
    bool Pending() const { return m_done != m_posted; }
    // Milliseconds until waiting bytes are due (0: now); -1 when none wait.
    int64_t DueInMs(int64_t nowMs) const
    {
        if (!Pending()) return -1;
        return nowMs >= m_next ? 0 : m_next - nowMs;
    }
    // The bytes moved since the last post; marks them posted at `nowMs`.
    uint64_t Take(int64_t nowMs)
    {
        const uint64_t step = m_done - m_posted;
        m_posted = m_done;
        m_next = nowMs + kIntervalMs;
        return step;
    }
    uint64_t Done() const { return m_done; }
    // Whole seconds since the start, for the speed figure.
    uint64_t ElapsedSeconds(int64_t nowMs) const
    {
        return nowMs > m_start ? uint64_t((nowMs - m_start) / 1000) : 0;
    }

private:
    int64_t m_start;
    int64_t m_next;
    uint64_t m_done = 0;
    uint64_t m_posted = 0;
};

}  // namespace hl
