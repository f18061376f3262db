#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"
#include "kit/TlsSession.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

using kit::NetEndpoint;
using kit::NetListener;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A generous bound for anything that should happen "at once".
constexpr auto kPrompt = 5s;

// A thread that must finish within kPrompt. If it does not, the test program ends here
// rather than hanging the whole run.
template <typename T>
T Await(std::future<T>& future, const char* what)
{
    if (future.wait_for(kPrompt) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not return in time\n", what);
        std::abort();
    }
    return future.get();
}

// A call another thread makes and that should block: Run() notes the thread and makes the
// call; Blocked() waits until that thread sleeps in the kernel, so a close that follows wakes
// a waiting call rather than one that has not begun.
class BlockingCall {
public:
    template <typename F>
    auto Run(F call)
    {
        m_thread = pid_t(syscall(SYS_gettid));
        return call();
    }

    bool Blocked() const
    {
        const auto deadline = Clock::now() + kPrompt;
        while (Clock::now() < deadline) {
            const pid_t tid = m_thread.load();
            if (tid != 0 && State(tid) == 'S') return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

private:
    // The thread's state letter in /proc: R running, S sleeping, D waiting on a disk.
    static char State(pid_t tid)
    {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t name = line.rfind(')');
        return name == std::string::npos || name + 2 >= line.size() ? '?' : line[name + 2];
    }

    std::atomic<pid_t> m_thread{0};
};

// Reads exactly `size` bytes or gives up after a quiet spell.
std::string ReceiveExactly(NetEndpoint& endpoint, size_t size)
{
    std::string data;
    std::vector<char> buffer(64 * 1024);
    while (data.size() < size) {
        if (!endpoint.WaitForData(kPrompt)) break;
        ssize_t n = endpoint.Receive(buffer.data(), std::min(buffer.size(), size - data.size()));
        if (n <= 0) break;
        data.append(buffer.data(), size_t(n));
    }
    return data;
}

std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char((i * 131) ^ (i >> 9));
    return data;
}

// A listener with one accepted connection, over IPv4 or IPv6 loopback.
struct Pair {
    NetListener listener;
    NetEndpoint client;
    std::unique_ptr<NetEndpoint> server;

    bool Open(const std::string& address = "127.0.0.1")
    {
        if (!listener.Listen(address)) return false;
        EXPECT_TRUE(client.Connect(address, listener.Port(), kPrompt)) << client.ErrorText();
        server = listener.Accept(kPrompt);
        EXPECT_NE(server, nullptr) << listener.ErrorText();
        return server != nullptr && client.IsConnected();
    }
};

class NetEndpointEchoTest : public testing::TestWithParam<const char*> {};

TEST_P(NetEndpointEchoTest, EchoBothWaysOverLoopback)
{
    Pair pair;
    if (!pair.listener.Listen(GetParam())) {
        GTEST_SKIP() << "no loopback for " << GetParam() << ": " << pair.listener.ErrorText();
    }
    ASSERT_TRUE(pair.client.Connect(GetParam(), pair.listener.Port(), kPrompt))
        << pair.client.ErrorText();
    pair.server = pair.listener.Accept(kPrompt);
    ASSERT_NE(pair.server, nullptr);
    NetEndpoint& server = *pair.server;

    EXPECT_EQ(pair.client.PeerAddress(), GetParam());
    EXPECT_EQ(pair.client.PeerPort(), pair.listener.Port());
    EXPECT_EQ(server.PeerPort(), pair.client.LocalPort());
    EXPECT_NE(pair.client.LocalPort(), 0);

    ASSERT_EQ(pair.client.Send("hello", 5), 5);
    EXPECT_EQ(ReceiveExactly(server, 5), "hello");
    ASSERT_EQ(server.Send("world!", 6), 6);
    EXPECT_EQ(ReceiveExactly(pair.client, 6), "world!");

    // More than the socket buffers hold, both ways at once: Send must wait for room.
    const std::string big = Pattern(8 * 1024 * 1024);
    auto upload =
        std::async(std::launch::async, [&] { return pair.client.Send(big.data(), big.size()); });
    auto download =
        std::async(std::launch::async, [&] { return server.Send(big.data(), big.size()); });
    bool uploaded = ReceiveExactly(server, big.size()) == big;
    bool downloaded = ReceiveExactly(pair.client, big.size()) == big;
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(downloaded);
    if (!uploaded || !downloaded) {
        pair.client.Close();  // so that a stuck sender returns
        server.Close();
    }
    EXPECT_EQ(Await(upload, "upload"), ssize_t(big.size()));
    EXPECT_EQ(Await(download, "download"), ssize_t(big.size()));

    // The peer's orderly close: readable, then 0.
    server.Close();
    EXPECT_TRUE(pair.client.WaitForData(kPrompt));
    char byte;
    EXPECT_EQ(pair.client.Receive(&byte, 1), 0);
    EXPECT_FALSE(pair.client.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Loopback, NetEndpointEchoTest, testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return info.index == 0 ? "IPv4" : "IPv6"; });

TEST(NetEndpointTest, ConnectRefused)
{
    uint16_t port;
    {
        NetListener listener;
        ASSERT_TRUE(listener.Listen());
        port = listener.Port();
    }
    NetEndpoint endpoint;
    auto start = Clock::now();
    EXPECT_FALSE(endpoint.Connect("127.0.0.1", port, kPrompt));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(endpoint.Error(), ECONNREFUSED);
    EXPECT_EQ(endpoint.ErrorText(), "Connection refused");
    EXPECT_FALSE(endpoint.IsConnected());
    char byte;
    EXPECT_LT(endpoint.Receive(&byte, 1), 0);
    EXPECT_LT(endpoint.Send("x", 1), 0);
    EXPECT_FALSE(endpoint.WaitForData(0ms));
}

// Fills the accept queue of a listener that never accepts, so that further connection
// attempts get no answer. Returns false when the system answers them anyway.
bool FillBacklog(NetListener& listener, std::vector<std::unique_ptr<NetEndpoint>>& filler)
{
    if (!listener.Listen("127.0.0.1", 0, 0)) return false;
    for (int i = 0; i < 64; ++i) {
        auto endpoint = std::make_unique<NetEndpoint>();
        if (!endpoint->Connect("127.0.0.1", listener.Port(), 300ms)) {
            return endpoint->Error() == ETIMEDOUT;
        }
        filler.push_back(std::move(endpoint));
    }
    return false;
}

TEST(NetEndpointTest, ConnectTimeLimit)
{
    NetListener listener;
    std::vector<std::unique_ptr<NetEndpoint>> filler;
    if (!FillBacklog(listener, filler)) GTEST_SKIP() << "this system never drops a connection";

    NetEndpoint endpoint;
    auto start = Clock::now();
    EXPECT_FALSE(endpoint.Connect("127.0.0.1", listener.Port(), 200ms));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(endpoint.Error(), ETIMEDOUT);
    EXPECT_EQ(endpoint.ErrorText(), "Connection timed out");
}

TEST(NetEndpointTest, CloseWakesConnect)
{
    NetListener listener;
    std::vector<std::unique_ptr<NetEndpoint>> filler;
    if (!FillBacklog(listener, filler)) GTEST_SKIP() << "this system never drops a connection";

    NetEndpoint endpoint;
    BlockingCall call;
    auto connect = std::async(std::launch::async, [&] {
        return call.Run([&] { return endpoint.Connect("127.0.0.1", listener.Port(), 60s); });
    });
    EXPECT_TRUE(call.Blocked());
    endpoint.Close();
    EXPECT_FALSE(Await(connect, "Connect"));
    EXPECT_EQ(endpoint.Error(), ECANCELED);
}

TEST(NetEndpointTest, WaitForDataTimesOutThenSeesData)
{
    Pair pair;
    ASSERT_TRUE(pair.Open());
    auto start = Clock::now();
    EXPECT_FALSE(pair.client.WaitForData(100ms));
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, kPrompt);
    EXPECT_TRUE(pair.client.IsConnected());

    ASSERT_EQ(pair.server->Send("x", 1), 1);
    EXPECT_TRUE(pair.client.WaitForData(kPrompt));
    EXPECT_EQ(ReceiveExactly(pair.client, 1), "x");
}

TEST(NetEndpointTest, CloseFromAnotherThreadWakesEveryWaiter)
{
    Pair pair;
    ASSERT_TRUE(pair.Open());
    NetEndpoint& client = pair.client;

    BlockingCall waiting, reading, writing;
    auto waiter = std::async(std::launch::async,
                             [&] { return waiting.Run([&] { return client.WaitForData(-1ms); }); });
    auto reader = std::async(std::launch::async, [&] {
        char buffer[16];
        return reading.Run([&] { return client.Receive(buffer, sizeof buffer); });
    });
    // The server never reads, so this fills the buffers and then waits for room.
    const std::string big(64 * 1024 * 1024, 'x');
    auto writer = std::async(std::launch::async, [&] {
        return writing.Run([&] { return client.Send(big.data(), big.size()); });
    });
    EXPECT_TRUE(waiting.Blocked() && reading.Blocked() && writing.Blocked());
    EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(reader.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(writer.wait_for(0ms), std::future_status::timeout);

    std::thread closer([&] { client.Close(); });
    closer.join();
    EXPECT_FALSE(Await(waiter, "WaitForData"));
    EXPECT_LT(Await(reader, "Receive"), 0);
    EXPECT_LT(Await(writer, "Send"), 0);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Error(), ECANCELED);

    // The peer sees the connection end.
    EXPECT_TRUE(pair.server->WaitForData(kPrompt));
}

TEST(NetEndpointTest, OneConnectionPerEndpoint)
{
    Pair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_FALSE(pair.client.Connect("127.0.0.1", pair.listener.Port(), kPrompt));
    EXPECT_EQ(pair.client.Error(), EISCONN);
    EXPECT_TRUE(pair.client.IsConnected());

    NetEndpoint closed;
    closed.Close();
    EXPECT_FALSE(closed.Connect("127.0.0.1", pair.listener.Port(), kPrompt));
    EXPECT_EQ(closed.Error(), ECANCELED);
}

TEST(NetEndpointTest, ResolvesLocalhost)
{
    NetListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1"));
    NetEndpoint endpoint;
    ASSERT_TRUE(endpoint.Connect("localhost", listener.Port(), kPrompt)) << endpoint.ErrorText();
    EXPECT_EQ(endpoint.PeerAddress(), "127.0.0.1");
    EXPECT_NE(listener.Accept(kPrompt), nullptr);
}

TEST(NetEndpointTest, BadHostNames)
{
    for (const char* host : {"bad host name!", "", "no-such-host.invalid"}) {
        SCOPED_TRACE(host);
        NetEndpoint endpoint;
        auto start = Clock::now();
        EXPECT_FALSE(endpoint.Connect(host, 5500, 3s));
        EXPECT_LT(Clock::now() - start, kPrompt);
        EXPECT_FALSE(endpoint.ErrorText().empty());
        // A resolver that cannot be reached may run into the time limit instead.
        if (endpoint.Error() != ETIMEDOUT) {
            EXPECT_EQ(endpoint.Error(), NetEndpoint::kHostNotFound);
            EXPECT_NE(endpoint.ErrorText(), "No route to host");
        }
    }
}

TEST(NetListenerTest, CloseWakesAccept)
{
    NetListener listener;
    ASSERT_TRUE(listener.Listen());
    auto start = Clock::now();
    EXPECT_EQ(listener.Accept(100ms), nullptr);
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_EQ(listener.Error(), ETIMEDOUT);

    BlockingCall call;
    auto accept = std::async(std::launch::async,
                             [&] { return call.Run([&] { return listener.Accept(-1ms); }); });
    EXPECT_TRUE(call.Blocked());
    listener.Close();
    EXPECT_EQ(Await(accept, "Accept"), nullptr);
    EXPECT_FALSE(listener.IsListening());
}

TEST(NetListenerTest, RefusesBadAddress)
{
    NetListener listener;
    EXPECT_FALSE(listener.Listen("not an address"));
    EXPECT_FALSE(listener.ErrorText().empty());
    EXPECT_EQ(listener.Port(), 0);
}

}  // namespace

namespace {

bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

}  // namespace

// The TLS library is the program's module, loaded with the first session: a run that never
// speaks TLS never maps it. A peer that hangs up during the handshake is told apart.
TEST(TlsModule, TheLibraryIsMappedWithTheFirstSessionNotBefore)
{
    EXPECT_FALSE(Mapped("libssl.so"));
    EXPECT_FALSE(Mapped("libcrypto.so"));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    std::string error;
    std::unique_ptr<kit::TlsSession> session =
        kit::TlsSession::ForClient(pair[0], "localhost", &error);
    ASSERT_TRUE(session) << error;
    EXPECT_TRUE(Mapped("libkobaltrine_tls.so"));
    EXPECT_TRUE(Mapped("libssl.so"));
    close(pair[1]);
    kit::TlsSession::Io io = session->Handshake();
    EXPECT_TRUE(io == kit::TlsSession::Io::kClosed || io == kit::TlsSession::Io::kError);
    session.reset();
    close(pair[0]);
}
