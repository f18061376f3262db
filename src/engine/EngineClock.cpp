#include "engine/EngineClock.h"

#include <chrono>

namespace {

class SteadyClock : public EngineClock {
public:
    int64_t NowSeconds() const override
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t NowMilliseconds() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

std::shared_ptr<const EngineClock> EngineClock::System()
{
    static const auto clock = std::make_shared<const SteadyClock>();
    return clock;
}
