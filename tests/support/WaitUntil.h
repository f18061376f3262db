#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kobtest {

// Waits until `done` holds, looking every 2 ms, for at most `limit`; true when it held. For
// state another thread changes without a message to wait on.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kobtest
