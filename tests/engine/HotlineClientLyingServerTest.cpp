// The engine against a server that floods it: closing never waits for a long walk over a
// received list that nobody will see.

#include "FakeHotlineServer.h"
#include "FakeLyingServer.h"
#include "MessageRecorder.h"

#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "engine/SessionMessages.h"
#include "store/HPrefs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

using namespace std::chrono_literals;
using kobtest::FakeHotlineServer;
using kobtest::MessageRecorder;

namespace {

// Stands for a window that has stopped reading: the first user it is given holds the engine's
// receive thread until the test opens the gate; the rest are only counted.
class GatedTarget : public kit::MessageTarget {
public:
    bool Deliver(kit::Message message) override
    {
        if (message.what != H_USER_ADDED) return true;
        std::unique_lock lock(m_lock);
        ++m_users;
        m_changed.notify_all();
        if (m_users == 1) m_changed.wait(lock, [this] { return m_open; });
        return true;
    }
    bool WaitForFirst()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 10s, [this] { return m_users > 0; });
    }
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    size_t Users()
    {
        std::lock_guard lock(m_lock);
        return m_users;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_users = 0;
    bool m_open = false;
};

TEST(EngineLyingServerTest, ClosingStopsTheWalkOverAHugeUserList)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("kob-engine-lying-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{}, dir);
    auto app = MessageRecorder::Create();
    auto gate = std::make_shared<GatedTarget>();
    HotlineClient engine(prefs, {app->Messenger(), kit::Messenger(gate), app->Messenger()});
    engine.Run();

    FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(engine.PostMessage(kit::Message::Of(
        H_CONNECT, hl::ConnectRequest{FakeHotlineServer::kAddress, server.Port()})));
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    ASSERT_TRUE(app->Next(H_CONNECTED));
    hl::LoginRequest login;
    login.nick = "N";
    ASSERT_TRUE(engine.PostMessage(kit::Message::Of(H_LOGIN, login)));
    constexpr size_t kCount = 100000;
    ASSERT_TRUE(kobtest::ServeLoginWithHugeUserList(*client, kCount, kobtest::FloodPace::AtOnce));

    // The walk has begun and is held; the close starts while it waits.
    ASSERT_TRUE(gate->WaitForFirst());
    auto closed = std::async(std::launch::async, [&engine] { engine.Close(); });
    ASSERT_TRUE(client->WaitForClientClose());
    gate->Open();
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    EXPECT_LE(gate->Users(), 2u) << "the walk went on after the close";

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
