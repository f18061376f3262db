// The terminal client against a server that lies to freeze or hang it: every wait ends, a
// termination request ends the run at once, and floods stay cheap.

#include "CliRunFixture.h"
#include "FakeLyingServer.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using kobtest::FloodPace;
namespace fs = std::filesystem;

namespace {

using F = FakeHotlineConnection;

// More than the 32 MB a transaction may hold would be refused; this is about 9 MB.
constexpr size_t kHugeUserCount = 400000;

// The server's side in a thread of its own: a huge list cannot be written while the test
// thread waits for the client.
class ServerThread {
public:
    template <typename Body>
    explicit ServerThread(Body&& body) : m_thread(std::forward<Body>(body))
    {
    }
    ~ServerThread()
    {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
};

struct SignalCase {
    int signal;
    int status;
    const char* line;
};

class CliSignalTest : public CliRunTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CliSignalTest, TheFirstRequestEndsARunInTheMiddleOfAHugeUserList)
{
    const SignalCase& c = GetParam();
    auto process = Run({Address(), "users"});
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    // Connected: the client has its handlers in place.
    std::atomic<bool> listSent{false};
    {
        ServerThread serving([&] {
            kobtest::ServeLoginWithHugeUserList(*client, kHugeUserCount, FloodPace::AtOnce);
            listSent = true;
        });
        while (!listSent && client->IsOpen()) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(process->Signal(c.signal));
        const auto outcome = process->Wait(10s);
        ASSERT_TRUE(outcome.ended) << "still running after a termination request";
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(std::string("kobaltrine-cli: ") + c.line), std::string::npos)
            << outcome.err;
        client->Close();
    }
    EXPECT_TRUE(fs::is_empty(process->RuntimeDir()));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(SignalCase{SIGINT, 130, "stopped by SIGINT"},
                                           SignalCase{SIGTERM, 143, "stopped by SIGTERM"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.line).substr(11);
                         });

TEST_F(CliRunTest, AHugeUserListSentAtOnceIsListedWhole)
{
    auto process = Run({Address(), "users"});
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    ServerThread serving([&] {
        kobtest::ServeLoginWithHugeUserList(*client, kHugeUserCount, FloodPace::AtOnce);
        client->WaitForClientClose(60s);
    });
    const auto outcome = process->Wait(60s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Ids run round after 65,535: a later entry for an id replaces the earlier one.
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 65535 + 1);
    EXPECT_NE(outcome.out.find(" user393211\n"), std::string::npos);
    EXPECT_EQ(outcome.out.find(" user1\n"), std::string::npos);
}

TEST_F(CliRunTest, AHugeUserListSentSlowlyEndsInTheTimeLimit)
{
    auto process = Run({"--timeout", "1", Address(), "users"});
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    std::atomic<bool> stop{false};
    ServerThread serving([&] {
        kobtest::ServeLoginWithHugeUserList(*client, kHugeUserCount, FloodPace::Slowly, &stop);
    });
    const auto outcome = process->Wait(10s);
    stop = true;
    ASSERT_TRUE(outcome.ended) << "still running after its time limit";
    EXPECT_EQ(outcome.status, 7);
    EXPECT_NE(outcome.err.find("no answer from the server within 1 seconds"), std::string::npos)
        << outcome.err;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// With -q the places in the queue are left out; the reason it gave up is an error and stays.
TEST_F(CliRunTest, AQueuePositionThatNeverChangesIsShownOnceAndEndsAtTheQueueTimeout)
{
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "plain");
        const fs::path local = root / (quiet ? "quiet" : "local");
        fs::create_directories(local);
        std::vector<std::string> args{"--queue-timeout", "2",           Address(), "get",
                                      "song.mp3",        local.string()};
        if (quiet) args.push_back("-q");
        auto process = Run(args);
        auto client = LogIn();
        ASSERT_TRUE(client);
        auto listing = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
        ASSERT_TRUE(listing && client->Send(F::Reply(listing->Id())));
        auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
        ASSERT_TRUE(request);
        ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                     .AddInt32(hl::FIELD_TRANSFER_REF, 77)
                                     .AddInt32(hl::FIELD_TRANSFER_SIZE, 10)
                                     .AddInt16(hl::FIELD_QUEUE_POSITION, 3)));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(kobtest::SendQueuePosition(*client, 77, 3));
        ASSERT_TRUE(kobtest::SendQueuePosition(*client, 77, 2));
        ASSERT_TRUE(kobtest::SendQueuePosition(*client, 77, 2));

        const auto outcome = process->Wait(20s);
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 7);
        const size_t shown = quiet ? 0 : 1;
        EXPECT_EQ(CountOf(outcome.err, "waiting in the server's queue at position 3\n"), shown)
            << outcome.err;
        EXPECT_EQ(CountOf(outcome.err, "waiting in the server's queue at position 2\n"), shown)
            << outcome.err;
        EXPECT_NE(outcome.err.find("kobaltrine-cli: gave up after 2 seconds in the server's queue "
                                   "(--queue-timeout), still at position 2\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_TRUE(fs::is_empty(local));
    }
}

}  // namespace
