#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace kit {

class LooperQueue;

// A named thread that handles the messages posted to it one at a time, in order. The queue is
// bounded: a poster waits a moment for room and then gives up rather than letting a flood grow
// without limit. A derived class must call Quit() in its destructor (before its own members
// go), since MessageReceived may run until then.
class Looper {
public:
    static constexpr size_t kDefaultCapacity = 4096;

    explicit Looper(std::string name, size_t capacity = kDefaultCapacity);
    virtual ~Looper();
    Looper(const Looper&) = delete;
    Looper& operator=(const Looper&) = delete;

    // Starts the thread. Messages posted before Run wait in the queue.
    bool Run();
    // Lets the queued messages before it run, stops the thread and waits for it. Safe to call
    // more than once; from the looper's own thread it only asks the loop to stop.
    void Quit();

    // From any thread. Waits up to `wait` for room when the queue is full (never from the
    // looper's own thread, which would wait for itself).
    bool PostMessage(Message message,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
    bool PostMessage(uint32_t what) { return PostMessage(Message(what)); }

    kit::Messenger Messenger() const;
    const std::string& Name() const { return m_name; }
    bool IsLooperThread() const;
    bool IsRunning() const;

protected:
    virtual void MessageReceived(const Message& message) = 0;

private:
    void Loop();

    std::string m_name;
    std::shared_ptr<LooperQueue> m_queue;
    std::thread m_thread;
};

}  // namespace kit
