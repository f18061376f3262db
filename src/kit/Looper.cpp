#include "kit/Looper.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace kit {

// The queue outlives its looper when messengers still hold it; posting then fails cleanly.
class LooperQueue : public MessageTarget {
public:
    explicit LooperQueue(size_t capacity) : m_capacity(capacity ? capacity : 1) {}

    bool Push(Message message, std::chrono::milliseconds wait, bool mayWait)
    {
        std::unique_lock lock(m_mutex);
        if (m_closed) return false;
        if (m_items.size() >= m_capacity) {
            if (!mayWait) return false;
            if (!m_notFull.wait_for(lock, wait,
                                    [this] { return m_closed || m_items.size() < m_capacity; }))
                return false;
            if (m_closed) return false;
        }
        m_items.push_back(std::move(message));
        m_notEmpty.notify_one();
        return true;
    }

    // Blocks until a message or the end; nullopt ends the loop.
    std::optional<Message> Pop()
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [this] { return !m_items.empty() || m_stop; });
        if (m_items.empty()) return std::nullopt;
        Message m = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return m;
    }

    // Closed to new posts; the loop drains what is queued, then stops.
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_stop = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    // The looper is gone: what is still queued has nobody left to handle it.
    void Abandon()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_stop = true;
        m_items.clear();
        m_notFull.notify_all();
    }

    bool IsClosed()
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

    bool Deliver(Message message) override
    {
        bool mayWait = std::this_thread::get_id() != loopThread.load();
        return Push(std::move(message), std::chrono::milliseconds(1000), mayWait);
    }

    std::atomic<std::thread::id> loopThread{};

private:
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<Message> m_items;
    size_t m_capacity;
    bool m_closed = false;
    bool m_stop = false;
};

Looper::Looper(std::string name, size_t capacity)
    : m_name(std::move(name)), m_queue(std::make_shared<LooperQueue>(capacity))
{
}

Looper::~Looper()
{
    Quit();
    // A looper deleted from its own handler cannot wait for itself: its loop ends as soon as
    // that handler returns, and touches nothing of this object on the way out.
    if (m_thread.joinable()) {
        m_queue->Abandon();
        m_thread.detach();
    }
}

bool Looper::Run()
{
    if (m_thread.joinable() || m_queue->IsClosed()) return false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void Looper::Quit()
{
    m_queue->Close();
    if (m_thread.joinable() && !IsLooperThread()) m_thread.join();
}

bool Looper::PostMessage(Message message, std::chrono::milliseconds wait)
{
    return m_queue->Push(std::move(message), wait, !IsLooperThread());
}

kit::Messenger Looper::Messenger() const
{
    return kit::Messenger(m_queue);
}

bool Looper::IsLooperThread() const
{
    return std::this_thread::get_id() == m_queue->loopThread.load();
}

bool Looper::IsRunning() const
{
    return m_thread.joinable() && !m_queue->IsClosed();
}

void Looper::Loop()
{
    // A share of the queue of its own: a handler may delete this looper.
    const std::shared_ptr<LooperQueue> queue = m_queue;
    queue->loopThread = std::this_thread::get_id();
    // Linux limits thread names to 15 characters.
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    while (auto message = queue->Pop()) MessageReceived(*message);
}

}  // namespace kit
