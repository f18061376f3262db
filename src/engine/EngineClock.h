#pragma once

#include <cstdint>
#include <memory>

// The engine's sense of time, in whole seconds: it decides when the keep-alive is due. Tests
// put in a clock they move by hand, so "ten minutes later" takes no ten minutes.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    // Seconds on a clock that only moves forward; only differences are used.
    virtual int64_t NowSeconds() const = 0;
    // The same clock in milliseconds, for what is paced finer than a second (transfer
    // progress). A clock that only counts seconds gives its seconds.
    virtual int64_t NowMilliseconds() const { return NowSeconds() * 1000; }

    // The steady system clock, shared by every engine that is given no clock of its own.
    static std::shared_ptr<const EngineClock> System();
};
