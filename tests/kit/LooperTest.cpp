#include "kit/Looper.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Recorder : public kit::Looper {
public:
    explicit Recorder(size_t capacity = kDefaultCapacity) : Looper("TestLooper", capacity) {}
    ~Recorder() override { Quit(); }

    std::vector<uint32_t> Seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::string threadName;
    std::atomic<bool> block{false};
    std::atomic<bool> started{false};

protected:
    void MessageReceived(const kit::Message& message) override
    {
        started = true;
        while (block) std::this_thread::yield();
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(m_mutex);
        threadName = name;
        m_seen.push_back(message.what);
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_seen;
};

}  // namespace

TEST(Looper, HandlesMessagesInOrderOnItsNamedThreadAndDrainsOnQuit)
{
    Recorder looper;
    ASSERT_TRUE(looper.PostMessage(1)) << "posting before Run queues";
    ASSERT_TRUE(looper.Run());
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&looper, t] {
            for (int i = 0; i < 100; ++i) looper.PostMessage(uint32_t(1000 * (t + 1) + i));
        });
    for (auto& p : posters) p.join();
    looper.Quit();
    auto seen = looper.Seen();
    ASSERT_EQ(seen.size(), 401u) << "quit lets queued messages run";
    EXPECT_EQ(seen.front(), 1u);
    EXPECT_EQ(looper.threadName, "TestLooper");
    // Each poster's messages keep their order.
    for (int t = 0; t < 4; ++t) {
        uint32_t last = 0;
        for (uint32_t w : seen)
            if (w / 1000 == uint32_t(t + 1)) {
                EXPECT_GT(w, last);
                last = w;
            }
    }
    EXPECT_FALSE(looper.PostMessage(2)) << "a quit looper takes nothing more";
}

TEST(Looper, FullQueueRefusesAfterWaitingBriefly)
{
    Recorder looper(2);
    looper.block = true;
    looper.Run();
    looper.PostMessage(1);
    while (!looper.started) std::this_thread::yield();
    EXPECT_TRUE(looper.PostMessage(kit::Message(2), std::chrono::milliseconds(0)));
    EXPECT_TRUE(looper.PostMessage(kit::Message(3), std::chrono::milliseconds(0)));
    EXPECT_FALSE(looper.PostMessage(kit::Message(4), std::chrono::milliseconds(20)));
    looper.block = false;
    looper.Quit();
    EXPECT_EQ(looper.Seen(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Looper, MessengerOutlivesItsLooperAndThenFailsCleanly)
{
    kit::Messenger messenger;
    {
        Recorder looper;
        looper.Run();
        messenger = looper.Messenger();
        EXPECT_TRUE(messenger.SendMessage(7));
        looper.Quit();
        EXPECT_EQ(looper.Seen(), std::vector<uint32_t>{7});
    }
    EXPECT_TRUE(messenger.IsValid());
    EXPECT_FALSE(messenger.SendMessage(8));
    EXPECT_FALSE(kit::Messenger().SendMessage(9));
}

TEST(Looper, DeletedFromItsOwnHandlerItHandlesNothingMore)
{
    // Deletes itself on the first message; the second, already queued, must not reach it.
    struct Shared {
        std::atomic<bool> go{false};
        std::atomic<int> handled{0};
        std::atomic<bool> gone{false};
    };
    class SelfDeleting : public kit::Looper {
    public:
        explicit SelfDeleting(Shared* shared) : Looper("SelfDeleting"), m_shared(shared) {}
        ~SelfDeleting() override
        {
            Quit();
            m_shared->gone = true;
        }

    protected:
        void MessageReceived(const kit::Message&) override
        {
            while (!m_shared->go) std::this_thread::yield();
            ++m_shared->handled;
            delete this;
        }

    private:
        Shared* m_shared;
    };

    Shared shared;
    auto* looper = new SelfDeleting(&shared);
    const kit::Messenger messenger = looper->Messenger();
    looper->Run();
    ASSERT_TRUE(messenger.SendMessage(1));
    ASSERT_TRUE(messenger.SendMessage(2));
    shared.go = true;
    for (int i = 0; i < 1000 && !shared.gone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(shared.gone);
    // Time for a second message to be handled, were it ever going to be.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shared.handled, 1);
    EXPECT_FALSE(messenger.SendMessage(3));
}
