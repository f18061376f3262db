#include "MessageRecorder.h"

#include <algorithm>

namespace kobtest {

std::shared_ptr<MessageRecorder> MessageRecorder::Create()
{
    return std::shared_ptr<MessageRecorder>(new MessageRecorder());
}

bool MessageRecorder::Deliver(kit::Message message)
{
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(std::move(message));
        m_taken.push_back(false);
    }
    m_arrived.notify_all();
    return true;
}

kit::Messenger MessageRecorder::Messenger()
{
    return kit::Messenger(shared_from_this());
}

std::optional<kit::Message> MessageRecorder::Next(uint32_t what, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    std::optional<kit::Message> found;
    m_arrived.wait_for(guard, timeout, [&] {
        for (size_t i = 0; i < m_messages.size(); ++i) {
            if (!m_taken[i] && m_messages[i].what == what) {
                m_taken[i] = true;
                found = m_messages[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

bool MessageRecorder::WaitForCount(uint32_t what, size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_lock);
    return m_arrived.wait_for(guard, timeout, [&] {
        return size_t(std::count_if(m_messages.begin(), m_messages.end(),
                                    [what](const kit::Message& m) { return m.what == what; })) >=
               count;
    });
}

std::vector<kit::Message> MessageRecorder::All() const
{
    std::lock_guard guard(m_lock);
    return m_messages;
}

std::vector<uint32_t> MessageRecorder::Codes() const
{
    std::lock_guard guard(m_lock);
    std::vector<uint32_t> codes;
    for (const kit::Message& m : m_messages) codes.push_back(m.what);
    return codes;
}

size_t MessageRecorder::Count(uint32_t what) const
{
    std::lock_guard guard(m_lock);
    return size_t(std::count_if(m_messages.begin(), m_messages.end(),
                                [what](const kit::Message& m) { return m.what == what; }));
}

void MessageRecorder::Clear()
{
    std::lock_guard guard(m_lock);
    m_messages.clear();
    m_taken.clear();
}

}  // namespace kobtest
