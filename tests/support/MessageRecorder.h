#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kobtest {

// A message target that keeps everything posted to it, for tests to wait for and inspect.
// Every wait is bounded.
class MessageRecorder : public kit::MessageTarget,
                        public std::enable_shared_from_this<MessageRecorder> {
public:
    static constexpr std::chrono::milliseconds kWait{5000};

    static std::shared_ptr<MessageRecorder> Create();

    bool Deliver(kit::Message message) override;
    kit::Messenger Messenger();
    // What the recorder says it has still to handle, as a busy window would.
    size_t Waiting() const override { return m_waiting.load(); }
    void SetWaiting(size_t count) { m_waiting = count; }

    // The oldest message with this code that Next has not yet handed out, waiting for it up to
    // `timeout`. Messages of other codes stay where they are.
    std::optional<kit::Message> Next(uint32_t what, std::chrono::milliseconds timeout = kWait);
    // Waits until `count` messages with this code have arrived in all.
    bool WaitForCount(uint32_t what, size_t count, std::chrono::milliseconds timeout = kWait);

    // Everything recorded so far, in arrival order.
    std::vector<kit::Message> All() const;
    std::vector<uint32_t> Codes() const;
    size_t Count(uint32_t what) const;
    void Clear();

private:
    MessageRecorder() = default;

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<kit::Message> m_messages;
    std::vector<bool> m_taken;
    std::atomic<size_t> m_waiting{0};
};

}  // namespace kobtest
