#pragma once

// Collects what a transfer job posts, for the tests to wait for and look at.

#include "kit/Messenger.h"
#include "transfer/TransferJob.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

class TransferInbox {
public:
    TransferInbox() : m_target(std::make_shared<Target>()) {}

    kit::Messenger Messenger() const { return kit::Messenger(m_target); }
    // One inbox for the row, the owner and the application.
    hl::TransferTargets Targets() const { return {Messenger(), Messenger(), Messenger()}; }

    // Waits until a message with this code has arrived (count of them, in all).
    bool WaitFor(uint32_t what, std::chrono::milliseconds limit = std::chrono::seconds(10),
                 size_t count = 1) const
    {
        std::unique_lock<std::mutex> lock(m_target->lock);
        return m_target->arrived.wait_for(lock, limit, [&] { return Count(what) >= count; });
    }

    std::vector<kit::Message> All() const
    {
        std::lock_guard<std::mutex> guard(m_target->lock);
        return m_target->messages;
    }

    std::vector<kit::Message> Of(uint32_t what) const
    {
        std::vector<kit::Message> out;
        for (const kit::Message& m : All()) {
            if (m.what == what) out.push_back(m);
        }
        return out;
    }

    // The text of every message with this code, in order (an alert's own text for alerts).
    std::vector<std::string> Texts(uint32_t what) const
    {
        std::vector<std::string> out;
        for (const kit::Message& m : Of(what))
            out.push_back(what == kit::kAlertRequest ? kit::AlertOf(m).text : m.GetString("text"));
        return out;
    }

    bool Has(uint32_t what) const { return !Of(what).empty(); }

    // Forgets what arrived, for the next run of a job.
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_target->lock);
        m_target->messages.clear();
    }

    // Waits until a message with this code that `matches` has arrived.
    bool WaitForOne(uint32_t what, const std::function<bool(const kit::Message&)>& matches,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        std::unique_lock<std::mutex> lock(m_target->lock);
        return m_target->arrived.wait_for(lock, limit, [&] {
            for (const kit::Message& m : m_target->messages)
                if (m.what == what && matches(m)) return true;
            return false;
        });
    }

private:
    struct Target : kit::MessageTarget {
        bool Deliver(kit::Message message) override
        {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(std::move(message));
            arrived.notify_all();
            return true;
        }
        std::mutex lock;
        std::condition_variable arrived;
        std::vector<kit::Message> messages;
    };

    // With the lock held.
    size_t Count(uint32_t what) const
    {
        size_t n = 0;
        for (const kit::Message& m : m_target->messages) n += m.what == what ? 1 : 0;
        return n;
    }

    std::shared_ptr<Target> m_target;
};

}  // namespace test
