#pragma once

#include <chrono>
#include <functional>
#include <string_view>

// When to try a lost connection again: waits that double from 2 s up to 60 s, each cut by up
// to a fifth at random so that many clients dropped together do not all come back at once.
// It holds no thread and reads no clock: the caller says what time it is.
class ReconnectSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstWait{2};
    static constexpr std::chrono::seconds kLongestWait{60};
    static constexpr double kJitter = 0.2;
    // What the engine says when the server closed the connection, whatever the cause.
    static constexpr const char* kClosedByServerText = "Server was stopped or you were kicked.";

    // random gives numbers in [0, 1); the default is a seeded generator of its own.
    explicit ReconnectSchedule(std::function<double()> random = {});

    // The wait before try `attempt` (1 for the first) without jitter.
    static std::chrono::milliseconds BaseWait(int attempt);
    // A server's text that says the user was kicked or banned: no point in coming back.
    static bool SaysKickedOrBanned(std::string_view text);

    // The connection is lost (again): the next try is due after the next wait, which is
    // returned.
    std::chrono::milliseconds Schedule(Clock::time_point now);
    // A try is waiting for its time.
    bool Pending() const { return m_pending; }
    bool Due(Clock::time_point now) const { return m_pending && now >= m_due; }
    // Whole seconds until the try, rounded up (0 once due).
    int SecondsLeft(Clock::time_point now) const;
    // The due try starts now; the next Schedule waits longer.
    void Start() { m_pending = false; }
    // The user said no more, or a try got in: the next loss starts again from the first wait.
    void Reset();
    // Tries made since the last Reset, the one under way included.
    int Attempts() const { return m_attempts; }
    // True from the first Schedule up to the Reset.
    bool Active() const { return m_attempts > 0; }

    void SetRandom(std::function<double()> random);

private:
    std::function<double()> m_random;
    Clock::time_point m_due{};
    int m_attempts = 0;
    bool m_pending = false;
};
