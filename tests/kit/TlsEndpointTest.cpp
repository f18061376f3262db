/*
 * Runs kit::NetEndpoint's TLS over real loopback sockets: handshakes, bulk data both ways, sending
 * from a file, hang-ups, time limits and Close called from another thread. TlsPair sets up a
 * connected client and server for the data tests, while the handshake failure tests put a bare
 * listener or a scripted peer opposite the client. Calls that block run on threads of their own,
 * and Await collects those started with std::async. Time limits are part of what is tested, so
 * changing one can change what a case proves.
 */
#include "TestCertificate.h"
#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using kit::NetEndpoint;
using kit::NetListener;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A bound for steps that should finish quickly, not a time they are expected to take. Only a
// failing step should use it up.
constexpr auto kPrompt = 5s;

// Aborts instead of failing the test, because the future from std::async waits for its thread when
// destroyed, so a stuck call would hang the whole run. The wait is twice kPrompt, which lets a
// single call limited by kPrompt time out on its own first.
template <typename T>
T Await(std::future<T>& future, const char* what)
{
    if (future.wait_for(kPrompt * 2) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not return in time\n", what);
        std::abort();
    }
    return future.get();
}

// Returns fewer bytes than asked on a timeout, a close or an error, and the caller's comparison
// then fails. It never asks for more than is still missing, so bytes that follow stay for the next
// read.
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

// i * 131 alone would repeat every 256 bytes, so the second term changes the sequence every 512
// bytes and a lost or swapped block shows up. Byte 1 is 131, while byte 513 is 131 ^ 1 = 130. The
// whole pattern repeats after 128 KiB.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = char((i * 131) ^ (i >> 9));
    return data;
}

// Made on first use and then shared by every test here. The first call may come from the accept
// thread in TlsPair::Open, which is fine as the language makes initialising a local static
// thread-safe.
const kit::TlsIdentity& Identity()
{
    static const kit::TlsIdentity identity = TestCertificate::Make();
    return identity;
}

// A client and an accepted peer, both through a TLS handshake.
struct TlsPair {
    NetListener listener;
    NetEndpoint client;
    std::unique_ptr<NetEndpoint> server;

    bool Open()
    {
        if (!listener.Listen()) return false;
        // Both sides of a handshake must run at once, so the accepting side gets its own thread
        // while this one connects and calls StartTls.
        auto accepted = std::async(std::launch::async, [this] {
            auto peer = listener.Accept(kPrompt);
            // A failed handshake drops the peer, so server ends up null and Open returns false.
            if (peer && !peer->AcceptTls(Identity(), kPrompt)) peer.reset();
            return peer;
        });
        // These are EXPECT checks because ASSERT cannot be used in a function that returns bool,
        // and because the accept thread still has to be collected below.
        EXPECT_TRUE(client.Connect("127.0.0.1", listener.Port(), kPrompt));
        EXPECT_TRUE(client.StartTls("localhost", kPrompt)) << client.ErrorText();
        server = Await(accepted, "accept");
        return server != nullptr && client.IsTls() && client.IsConnected();
    }
};

TEST(TlsEndpointTest, CarriesDataBothWaysAndNamesTheCertificate)
{
    TlsPair pair;
    ASSERT_TRUE(pair.Open());
    NetEndpoint& server = *pair.server;
    EXPECT_EQ(pair.client.PeerFingerprint(), TestCertificate::Fingerprint(Identity()));
    EXPECT_EQ(pair.client.PeerFingerprint().size(), 32u * 3 - 1);
    // Trusted by its pin alone: the chain check has its say but does not stop anything.
    EXPECT_FALSE(pair.client.PeerCertificateProblem().empty());

    ASSERT_EQ(pair.client.Send("hello", 5), 5);
    EXPECT_EQ(ReceiveExactly(server, 5), "hello");

    // Far more than the buffers hold, both ways at once: reader and writer share the session.
    const std::string big = Pattern(6 * 1024 * 1024);
    // A send this large blocks until the other side reads, so both run on threads while this one
    // does the reading. The upload is drained first, which means the client must keep sending
    // while incoming data it has not read piles up.
    auto upload =
        std::async(std::launch::async, [&] { return pair.client.Send(big.data(), big.size()); });
    auto download =
        std::async(std::launch::async, [&] { return server.Send(big.data(), big.size()); });
    const bool uploaded = ReceiveExactly(server, big.size()) == big;
    const bool downloaded = ReceiveExactly(pair.client, big.size()) == big;
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(downloaded);
    // After a short read a sender may still be blocked. Closing both ends releases it, so the test
    // fails normally instead of Await aborting the run.
    if (!uploaded || !downloaded) {
        pair.client.Close();
        server.Close();
    }
    EXPECT_EQ(Await(upload, "upload"), ssize_t(big.size()));
    EXPECT_EQ(Await(download, "download"), ssize_t(big.size()));

    // A file goes through the session too, from the offset on.
    char name[] = "/tmp/kob-tls-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The file lives on until its descriptor is closed, so no name is left in /tmp even if a check
    // below returns early.
    unlink(name);
    const std::string content = Pattern(200 * 1024);
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    off_t offset = 1000;
    size_t sent = 0;
    // The loop relies on SendFromFile moving offset forward. Nobody reads meanwhile, so all 204800
    // - 1000 = 203800 bytes have to fit in the socket buffers.
    while (offset < off_t(content.size())) {
        const ssize_t n = pair.client.SendFromFile(fd, &offset, content.size(), kPrompt);
        ASSERT_GT(n, 0) << pair.client.ErrorText();
        sent += size_t(n);
    }
    close(fd);
    EXPECT_EQ(sent, content.size() - 1000);
    EXPECT_EQ(ReceiveExactly(server, sent), content.substr(1000));

    // Nothing waiting: the wait runs its time; then the peer's hang-up reads as the end.
    EXPECT_FALSE(pair.client.WaitForData(50ms));
    server.Close();
    // The end of the stream counts as something to read: the wait returns true and the Receive
    // after it gives 0.
    EXPECT_TRUE(pair.client.WaitForData(kPrompt));
    char byte;
    EXPECT_EQ(pair.client.Receive(&byte, 1), 0);
    EXPECT_FALSE(pair.client.IsConnected());
}

TEST(TlsEndpointTest, OneReceiveTakesEveryRecordThatIsInThenTheCloseAfterThem)
{
    TlsPair pair;
    ASSERT_TRUE(pair.Open());
    // Eight records of 8 KiB, then the close, all on the client's socket before it reads
    // (loopback hands each send over whole).
    const std::string data = Pattern(64 * 1024);
    for (size_t at = 0; at < data.size(); at += 8192)
        ASSERT_EQ(pair.server->Send(data.data() + at, 8192), 8192);
    pair.server->Close();

    // Far larger than the 64 KiB sent, so a short result cannot be blamed on the buffer.
    std::vector<char> buffer(1024 * 1024);
    ASSERT_TRUE(pair.client.WaitForData(kPrompt));
    const ssize_t n = pair.client.Receive(buffer.data(), buffer.size());
    ASSERT_EQ(n, ssize_t(data.size())) << "every record in one call";
    EXPECT_EQ(std::string(buffer.data(), size_t(n)), data);
    EXPECT_TRUE(pair.client.IsConnected()) << "the close comes after the bytes, not with them";
    EXPECT_TRUE(pair.client.WaitForData(kPrompt));
    EXPECT_EQ(pair.client.Receive(buffer.data(), buffer.size()), 0);
    EXPECT_FALSE(pair.client.IsConnected());
}

// Peers that do not complete a handshake: what each does once the client's hello is in.
struct BadPeer {
    const char* name;
    std::function<void(NetEndpoint&)> act;
    int error;
};

class TlsHandshakeFailureTest : public testing::TestWithParam<BadPeer> {};

TEST_P(TlsHandshakeFailureTest, FailsAtOnceWithItsOwnError)
{
    NetListener listener;
    ASSERT_TRUE(listener.Listen());
    // Keeps the peer's thread, and so its socket, open until the client has been checked. Without
    // it the silent peer would hang up at once and the case would not test a timeout.
    std::promise<void> finished;
    std::thread peer([&] {
        auto accepted = listener.Accept(kPrompt);
        if (accepted) {
            char hello[512];
            // The hello is read before acting, since closing a socket with unread data can send a
            // reset instead of an orderly end.
            if (accepted->WaitForData(kPrompt)) accepted->Receive(hello, sizeof hello);
            GetParam().act(*accepted);
        }
        finished.get_future().wait_for(kPrompt);
    });
    NetEndpoint client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), kPrompt));
    const auto start = Clock::now();
    // Only the silent peer should run into the limit, so it gets a short one. The others get 30 s,
    // well over the kPrompt checked below, so they pass only if the failure itself ends the
    // handshake.
    const auto limit = GetParam().error == ETIMEDOUT ? 300ms : 30s;
    EXPECT_FALSE(client.StartTls("localhost", limit));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(client.Error(), GetParam().error) << client.ErrorText();
    EXPECT_FALSE(client.ErrorText().empty());
    EXPECT_FALSE(client.IsConnected());
    finished.set_value();
    peer.join();
}

// The byte counts are given explicitly because the messages contain zero bytes. The last lambda
// makes test names from BadPeer::name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Peers, TlsHandshakeFailureTest,
    testing::Values(
        // A plain server answers the hello as if it were its own handshake.
        BadPeer{"PlainServerAnswers", [](NetEndpoint& p) { p.Send("TRTP\0\0\0\0", 8); },
                NetEndpoint::kTlsNotOffered},
        BadPeer{"PlainServerHangsUp", [](NetEndpoint& p) { p.Close(); },
                NetEndpoint::kTlsNotOffered},
        // A fatal handshake_failure alert.
        BadPeer{"Refuses", [](NetEndpoint& p) { p.Send("\x15\x03\x03\x00\x02\x02\x28", 7); },
                NetEndpoint::kTlsRefused},
        // A plain server waiting for more: bounded by the time limit.
        BadPeer{"Silent", [](NetEndpoint&) {}, ETIMEDOUT}),
    [](const auto& info) { return info.param.name; });

TEST(TlsEndpointTest, CloseCutsTheHandshakeShort)
{
    NetListener listener;
    ASSERT_TRUE(listener.Listen());
    NetEndpoint client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), kPrompt));
    auto peer = listener.Accept(kPrompt);
    ASSERT_NE(peer, nullptr);
    // With a limit of 60 s, only the Close below can end this in time.
    auto handshake = std::async(std::launch::async, [&] { return client.StartTls("", 60s); });
    ASSERT_TRUE(peer->WaitForData(kPrompt));  // the hello is out: the client waits now
    const auto start = Clock::now();
    client.Close();
    EXPECT_FALSE(Await(handshake, "StartTls"));
    EXPECT_LT(Clock::now() - start, 100ms);
    // ECANCELED sets a local Close apart from a peer's hang-up or a timeout.
    EXPECT_EQ(client.Error(), ECANCELED);
}

TEST(TlsEndpointTest, ASendToAPeerThatTakesNothingEndsAtItsTimeLimit)
{
    TlsPair pair;
    ASSERT_TRUE(pair.Open());
    // Must exceed what the socket buffers on both sides can take, or the send would succeed with
    // nobody reading.
    const std::string big(64 * 1024 * 1024, 'x');
    const auto start = Clock::now();
    EXPECT_EQ(pair.client.Send(big.data(), big.size(), 200ms), -1);
    const auto took = Clock::now() - start;
    EXPECT_EQ(pair.client.Error(), ETIMEDOUT);
    EXPECT_GE(took, 200ms);
    EXPECT_LT(took, kPrompt);
}

TEST(TlsEndpointTest, CloseWakesATlsReader)
{
    TlsPair pair;
    ASSERT_TRUE(pair.Open());
    auto reader = std::async(std::launch::async, [&] {
        char buffer[16];
        return pair.client.Receive(buffer, sizeof buffer);
    });
    auto waiter = std::async(std::launch::async, [&] { return pair.client.WaitForData(-1ms); });
    // Gives the reader time to block inside Receive, and shows that it does not return while no
    // data has come.
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);
    pair.client.Close();
    EXPECT_LT(Await(reader, "Receive"), 0);
    EXPECT_FALSE(Await(waiter, "WaitForData"));
    EXPECT_EQ(pair.client.Error(), ECANCELED);
}

}  // namespace
