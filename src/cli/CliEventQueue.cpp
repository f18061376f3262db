#include "cli/CliEventQueue.h"

bool CliEventQueue::Deliver(kit::Message message)
{
    std::unique_lock lock(m_lock);
    if (!m_notFull.wait_for(lock, kPostWait,
                            [this] { return m_closed || m_events.size() < kCapacity; })) {
        return false;
    }
    if (m_closed) return false;
    m_events.push_back(std::move(message));
    m_notEmpty.notify_one();
    return true;
}

std::optional<kit::Message> CliEventQueue::Take(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_lock);
    if (!m_notEmpty.wait_for(lock, wait, [this] { return !m_events.empty(); })) {
        return std::nullopt;
    }
    kit::Message message = std::move(m_events.front());
    m_events.pop_front();
    m_notFull.notify_one();
    return message;
}

void CliEventQueue::Close()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
    m_notFull.notify_all();
}
