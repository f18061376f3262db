#pragma once

#include "kit/Messenger.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

// Where the engine's events land in the terminal client: the application, the main window and
// the transfer list all post here, in one order. The engine's threads post; the client's main
// thread takes them one by one. Bounded, so that a flood from a server cannot grow without
// limit: a poster waits a moment for room and then the event is dropped.
class CliEventQueue : public kit::MessageTarget {
public:
    static constexpr size_t kCapacity = 10000;
    static constexpr std::chrono::milliseconds kPostWait{1000};

    bool Deliver(kit::Message message) override;

    // The oldest event, waiting up to `wait` for one.
    std::optional<kit::Message> Take(std::chrono::milliseconds wait);
    // No more posts are taken; waiting posters give up.
    void Close();

private:
    std::mutex m_lock;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<kit::Message> m_events;
    bool m_closed = false;
};
