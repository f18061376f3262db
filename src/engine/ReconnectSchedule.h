#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

// When to try a lost connection again: waits that double from 2 s up to 60 s, each cut by up
// to a fifth at random so that many clients dropped together do not all come back at once.
// A try that gets in starts the waits over only once its connection has lasted a while: a
// server that drops everyone right after the login would otherwise be logged into every 2 s
// for ever. It holds no thread and reads no clock: the caller says what time it is.
class ReconnectSchedule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstWait{2};
    static constexpr std::chrono::seconds kLongestWait{60};
    static constexpr double kJitter = 0.2;
    // A connection that lasted this long was no failed try: the next loss waits the first wait.
    static constexpr std::chrono::seconds kSteadyConnection{60};
    // What the engine says when the server closed the connection, whatever the cause.
    static constexpr const char* kClosedByServerText = "Server was stopped or you were kicked.";

    // random gives numbers in [0, 1); the default is a seeded generator of its own.
    explicit ReconnectSchedule(std::function<double()> random = {});

    // The wait before try `attempt` (1 for the first) without jitter.
    static std::chrono::milliseconds BaseWait(int attempt);
    // A server's text that says the user was kicked or banned: no point in coming back.
    static bool SaysKickedOrBanned(std::string_view text);

    // The connection is lost (again): the next try is due after the next wait, which is
    // returned. It is the first wait when the connection had lasted kSteadyConnection since
    // LoggedIn, else the one after the last try's.
    std::chrono::milliseconds Schedule(Clock::time_point now);
    // A try (or the user's own connection) got in at `now`: no try is under way any more, but
    // the waits go on from where they were until the connection has lasted a while.
    void LoggedIn(Clock::time_point now);
    // A try is waiting for its time.
    bool Pending() const { return m_pending; }
    bool Due(Clock::time_point now) const { return m_pending && now >= m_due; }
    // Whole seconds until the try, rounded up (0 once due).
    int SecondsLeft(Clock::time_point now) const;
    // The due try starts now; the next Schedule waits longer.
    void Start() { m_pending = false; }
    // The user said no more: nothing is under way and the next loss starts again from the
    // first wait.
    void Reset();
    // Tries counted towards the wait: since the last Reset or the last connection that lasted,
    // the one under way included.
    int Attempts() const { return m_attempts; }
    // True from a Schedule up to the Reset or the LoggedIn.
    bool Active() const { return m_active; }

    void SetRandom(std::function<double()> random);

private:
    std::function<double()> m_random;
    Clock::time_point m_due{};
    std::optional<Clock::time_point> m_loggedInAt;
    int m_attempts = 0;
    bool m_pending = false;
    bool m_active = false;
};
