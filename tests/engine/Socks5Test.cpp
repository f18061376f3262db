#include "engine/Socks5Connector.h"
#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"

#include "../support/FakeSocks5Proxy.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using hl::Socks5Connector;
using test::FakeSocks5Proxy;
using Role = Socks5Connector::Role;
using Step = Socks5Connector::Step;
using Stage = FakeSocks5Proxy::Stage;
using namespace std::chrono_literals;

namespace {

constexpr auto kPrompt = 5s;

// What the Hotline handshake sends first; it must come back unchanged through the firewall.
const std::vector<uint8_t> kProbe = Cat({Ascii("TRTPHOTL"), Hex("0001 0002")});

// Echoes every connection back to its sender, on one loopback address.
class EchoServer {
public:
    ~EchoServer() { Stop(); }

    bool Start(const std::string& address, uint16_t port = 0)
    {
        if (!m_listener.Listen(address, port)) return false;
        m_accept = std::thread([this] {
            while (auto accepted = m_listener.Accept(-1ms)) {
                std::shared_ptr<kit::NetEndpoint> peer(std::move(accepted));
                std::lock_guard<std::mutex> guard(m_lock);
                m_peers.push_back(peer);
                m_threads.emplace_back([peer] {
                    uint8_t buffer[4096];
                    ssize_t n;
                    while ((n = peer->Receive(buffer, sizeof buffer)) > 0) {
                        if (peer->Send(buffer, size_t(n)) != n) break;
                    }
                    peer->Close();
                });
            }
        });
        return true;
    }

    void Stop()
    {
        m_listener.Close();
        if (m_accept.joinable()) m_accept.join();
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& peer : m_peers) peer->Close();
        for (auto& thread : m_threads) thread.join();
        m_threads.clear();
    }

    uint16_t Port() const { return m_listener.Port(); }

private:
    kit::NetListener m_listener;
    std::thread m_accept;
    std::mutex m_lock;
    std::vector<std::shared_ptr<kit::NetEndpoint>> m_peers;
    std::vector<std::thread> m_threads;
};

std::vector<uint8_t> ReceiveExactly(kit::NetEndpoint& endpoint, size_t size)
{
    std::vector<uint8_t> data(size);
    size_t got = 0;
    while (got < size && endpoint.WaitForData(kPrompt)) {
        ssize_t n = endpoint.Receive(data.data() + got, size - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    data.resize(got);
    return data;
}

// Sends the probe over an open connection and gives back what returns.
std::vector<uint8_t> Echo(kit::NetEndpoint& endpoint)
{
    if (endpoint.Send(kProbe.data(), kProbe.size()) != ssize_t(kProbe.size())) return {};
    return ReceiveExactly(endpoint, kProbe.size());
}

// A port on loopback where nothing listens (for a moment, which is all a test needs).
uint16_t FreePort()
{
    kit::NetListener probe;
    return probe.Listen("127.0.0.1", 0) ? probe.Port() : 0;
}

std::string ExpectedText(Step step, Role role)
{
    switch (step) {
        case Step::Firewall:
            return "Cannot connect to SOCKS5 server";
        case Step::Method:
            return "Firewall authentication method INVALID.";
        case Step::Auth:
            return "Firewall authentication FAILED.";
        case Step::Connect:
            return role == Role::Control ? "Firewall connect FAILED."
                                         : "Connect FAILED through firewall.";
        default:
            return "";
    }
}

void ExpectFailure(const Socks5Connector::Result& r, Step step, Role role)
{
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.step, step);
    EXPECT_EQ(r.title, "SOCKS5 Error");
    EXPECT_EQ(r.text, ExpectedText(step, role));
    EXPECT_EQ(r.kind, step == Step::Firewall ? kit::AlertKind::Info : kit::AlertKind::Stop);
    // Only the engine closes, and only once the firewall has answered.
    EXPECT_EQ(r.mustClose, role == Role::Control && step != Step::Firewall);
}

const char* RoleName(Role role)
{
    return role == Role::Control ? "control" : "transfer";
}

struct ProxyRun {
    Socks5Connector::Result result;
    FakeSocks5Proxy::Record record;
    std::vector<uint8_t> echoed;
};

// One connect through a fresh fake firewall that relays to an echo server, then (on success)
// the probe through it. The record is taken after the client has hung up.
ProxyRun RunThroughProxy(const FakeSocks5Proxy::Behaviour& behaviour,
                         Socks5Connector::Settings settings, const std::string& host, uint16_t port,
                         Role role, std::optional<Socks5Connector::Limits> limits = std::nullopt)
{
    ProxyRun run;
    EchoServer echo;
    EXPECT_TRUE(echo.Start("127.0.0.1"));
    FakeSocks5Proxy proxy(behaviour, "127.0.0.1", echo.Port());
    EXPECT_TRUE(proxy.Start());
    settings.firewall = "127.0.0.1";
    settings.firewallPort = proxy.Port();
    {
        kit::NetEndpoint endpoint;
        run.result = limits
                         ? Socks5Connector::Connect(endpoint, settings, host, port, role, *limits)
                         : Socks5Connector::Connect(endpoint, settings, host, port, role);
        if (run.result.ok) run.echoed = Echo(endpoint);
    }
    EXPECT_TRUE(proxy.WaitForConnections(1, kPrompt, true));
    auto records = proxy.Records();
    EXPECT_EQ(records.size(), 1u);
    if (!records.empty()) run.record = records[0];
    return run;
}

Socks5Connector::Settings WithAuth(std::string user, std::string password)
{
    Socks5Connector::Settings s;
    s.auth = true;
    s.user = std::move(user);
    s.password = std::move(password);
    return s;
}

// ---------------------------------------------------------------------------------------------

TEST(Socks5Requests, DestinationAddressTypes)
{
    struct Case {
        std::string host;
        uint16_t port;
        std::optional<std::vector<uint8_t>> bytes;
    };
    const std::string longest(255, 'h');
    // clang-format off
    const Case cases[] = {
        {"10.0.0.5", 5500, Hex("05 01 00 01 0A 00 00 05 15 7C")},
        {"10.0.0.5", 5501, Hex("05 01 00 01 0A 00 00 05 15 7D")},
        {"255.255.255.255", 65535, Hex("05 01 00 01 FF FF FF FF FF FF")},
        {"localhost", 80, Cat({Hex("05 01 00 03 09"), Ascii("localhost"), Hex("00 50")})},
        // Not a dotted quad, so the firewall gets to read it.
        {"10.5", 1, Cat({Hex("05 01 00 03 04"), Ascii("10.5"), Hex("00 01")})},
        {"::1", 5500, Hex("05 01 00 04 0000000000000000 0000000000000001 15 7C")},
        {"[2001:db8::7]", 5500, Hex("05 01 00 04 20010DB8000000000000000000000007 15 7C")},
        {longest, 1, Cat({Hex("05 01 00 03 FF"), Ascii(longest), Hex("00 01")})},
        {"", 5500, std::nullopt},
        {std::string(256, 'h'), 5500, std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.substr(0, 20));
        auto bytes = Socks5Connector::BuildConnectRequest(c.host, c.port);
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value());
        if (bytes) {
            EXPECT_EQ(ToHex(*bytes), ToHex(*c.bytes));
        }
    }
}

TEST(Socks5Requests, CredentialsFitTogetherOrAreRefused)
{
    auto fits = Socks5Connector::BuildAuthRequest(std::string(100, 'u'), std::string(25, 'p'));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), 128u);
    EXPECT_EQ((*fits)[1], 100);
    EXPECT_EQ((*fits)[102], 25);
    EXPECT_FALSE(Socks5Connector::BuildAuthRequest(std::string(100, 'u'), std::string(26, 'p')));
    EXPECT_FALSE(Socks5Connector::BuildAuthRequest(std::string(256, 'u'), ""));
    EXPECT_FALSE(Socks5Connector::BuildAuthRequest("", std::string(256, 'p')));
    EXPECT_EQ(ToHex(*Socks5Connector::BuildAuthRequest("", "")), ToHex(Hex("01 00 00")));
}

// ---------------------------------------------------------------------------------------------
// Through our own firewall: the exact bytes it hears, and a stream that stays in step.

TEST(Socks5Proxy, SuccessfulExchanges)
{
    struct Case {
        const char* name;
        FakeSocks5Proxy::Behaviour behaviour;
        Socks5Connector::Settings settings;
        std::string host;
        uint16_t port;
        Role role;
        std::vector<uint8_t> method, auth, connect;
    };
    FakeSocks5Proxy::Behaviour plain;
    FakeSocks5Proxy::Behaviour withUser;
    withUser.user = "u";
    withUser.password = "p";
    FakeSocks5Proxy::Behaviour choosesNone = withUser;
    choosesNone.methodReply = {5, 0};
    choosesNone.authAnyway = true;
    FakeSocks5Proxy::Behaviour boundName, boundV6;
    boundName.boundType = 3;
    boundV6.boundType = 4;
    FakeSocks5Proxy::Behaviour longUser;
    longUser.user = std::string(100, 'a');
    longUser.password = std::string(25, 'b');

    const auto none = Hex("05 01 00");
    const auto offerUser = Hex("05 01 02");
    const auto to5500 = Hex("05 01 00 01 0A 00 00 05 15 7C");
    // clang-format off
    const Case cases[] = {
        {"control", plain, {}, "10.0.0.5", 5500, Role::Control, none, {}, to5500},
        // The transfer's caller passes the server port plus one.
        {"transfer", plain, {}, "10.0.0.5", 5501, Role::Transfer, none, {},
         Hex("05 01 00 01 0A 00 00 05 15 7D")},
        {"user and password", withUser, WithAuth("u", "p"), "10.0.0.5", 5500, Role::Control,
         offerUser, Hex("01 01 75 01 70"), to5500},
        {"no method chosen, credentials still sent", choosesNone, WithAuth("u", "p"),
         "10.0.0.5", 5500, Role::Transfer, offerUser, Hex("01 01 75 01 70"), to5500},
        {"longest credentials", longUser, WithAuth(longUser.user, longUser.password),
         "10.0.0.5", 5500, Role::Control, offerUser,
         Cat({Hex("01 64"), Ascii(longUser.user), Hex("19"), Ascii(longUser.password)}),
         to5500},
        {"host name", plain, {}, "hotline.test", 5500, Role::Control, none, {},
         Cat({Hex("05 01 00 03 0C"), Ascii("hotline.test"), Hex("15 7C")})},
        {"IPv6", plain, {}, "::1", 5500, Role::Control, none, {},
         Hex("05 01 00 04 0000000000000000 0000000000000001 15 7C")},
        // Replies longer than 10 bytes must be read whole, or the probe would come back late.
        {"bound to a name", boundName, {}, "10.0.0.5", 5500, Role::Control, none, {}, to5500},
        {"bound to IPv6", boundV6, {}, "10.0.0.5", 5500, Role::Transfer, none, {}, to5500},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyRun run = RunThroughProxy(c.behaviour, c.settings, c.host, c.port, c.role);
        EXPECT_TRUE(run.result.ok) << run.result.text;
        EXPECT_EQ(ToHex(run.record.method), ToHex(c.method));
        EXPECT_EQ(ToHex(run.record.auth), ToHex(c.auth));
        EXPECT_EQ(ToHex(run.record.connect), ToHex(c.connect));
        EXPECT_EQ(ToHex(run.echoed), ToHex(kProbe));
    }
}

TEST(Socks5Proxy, RefusalAtEachStep)
{
    struct Case {
        const char* name;
        FakeSocks5Proxy::Behaviour behaviour;
        Socks5Connector::Settings settings;
        Step step;
    };
    auto behave = [](auto change) {
        FakeSocks5Proxy::Behaviour b;
        b.user = "u";
        b.password = "p";
        change(b);
        return b;
    };
    const Socks5Connector::Settings noAuth;
    const auto good = WithAuth("u", "p");
    // clang-format off
    const Case cases[] = {
        {"method reply of version 4", behave([](auto& b) { b.methodReply = {4, 0}; }), noAuth,
         Step::Method},
        {"no acceptable method", behave([](auto& b) { b.methodReply = {5, 0xFF}; }), good,
         Step::Method},
        {"method not offered", behave([](auto& b) { b.methodReply = {5, 2}; }), noAuth,
         Step::Method},
        {"method reply cut short", behave([](auto& b) { b.closeMidReply = Stage::Method; }),
         noAuth, Step::Method},
        {"wrong password", behave([](auto&) {}), WithAuth("u", "x"), Step::Auth},
        {"auth reply of version 5", behave([](auto& b) { b.authReply = {5, 0}; }), good,
         Step::Auth},
        {"auth reply cut short", behave([](auto& b) { b.closeMidReply = Stage::Auth; }), good,
         Step::Auth},
        {"connection refused", behave([](auto& b) { b.connectCode = 5; }), noAuth,
         Step::Connect},
        {"connect reply cut short", behave([](auto& b) { b.closeMidReply = Stage::Connect; }),
         good, Step::Connect},
        {"unknown bound address type", behave([](auto& b) { b.boundType = 7; }), noAuth,
         Step::Connect},
        {"silent after the method request", behave([](auto& b) { b.silentAt = Stage::Method; }),
         noAuth, Step::Method},
        {"silent after the credentials", behave([](auto& b) { b.silentAt = Stage::Auth; }), good,
         Step::Auth},
        {"silent after the connect request",
         behave([](auto& b) { b.silentAt = Stage::Connect; }), noAuth, Step::Connect},
    };
    // clang-format on
    const Socks5Connector::Limits quick{kPrompt, 300ms};
    for (const auto& c : cases) {
        for (Role role : {Role::Control, Role::Transfer}) {
            SCOPED_TRACE(std::string(c.name) + ", " + RoleName(role));
            ProxyRun run = RunThroughProxy(c.behaviour, c.settings, "127.0.0.1", 5500, role, quick);
            ExpectFailure(run.result, c.step, role);
            // Nothing goes out after a step has failed.
            EXPECT_TRUE(run.record.after.empty()) << ToHex(run.record.after);
            if (c.step == Step::Method) {
                EXPECT_TRUE(run.record.auth.empty());
            }
            if (c.step != Step::Connect) {
                EXPECT_TRUE(run.record.connect.empty());
            }
        }
    }
}

TEST(Socks5Proxy, FailureBecomesAnAlertRequest)
{
    FakeSocks5Proxy::Behaviour b;
    b.methodReply = {5, 0xFF};
    ProxyRun run = RunThroughProxy(b, {}, "127.0.0.1", 5500, Role::Control);
    kit::Message alert = run.result.Alert();
    EXPECT_EQ(alert.what, kit::kAlertRequest);
    EXPECT_EQ(kit::AlertOf(alert).title, "SOCKS5 Error");
    EXPECT_EQ(kit::AlertOf(alert).text, "Firewall authentication method INVALID.");
    EXPECT_EQ(int32_t(kit::AlertOf(alert).kind), int32_t(kit::AlertKind::Stop));
}

TEST(Socks5Proxy, FirewallNotReachable)
{
    for (Role role : {Role::Control, Role::Transfer}) {
        for (int32_t port : {int32_t(FreePort()), 0, 70000, -1}) {
            SCOPED_TRACE(std::string(RoleName(role)) + " port " + std::to_string(port));
            Socks5Connector::Settings s;
            s.firewall = "127.0.0.1";
            s.firewallPort = port;
            kit::NetEndpoint endpoint;
            ExpectFailure(Socks5Connector::Connect(endpoint, s, "127.0.0.1", 5500, role),
                          Step::Firewall, role);
        }
    }
}

TEST(Socks5Proxy, UnsendableValuesAreRefusedBeforeReachingTheFirewall)
{
    struct Case {
        const char* name;
        Socks5Connector::Settings settings;
        std::string host;
    };
    // clang-format off
    const Case cases[] = {
        {"name and password over 125 bytes", WithAuth(std::string(100, 'u'), std::string(26, 'p')),
         "127.0.0.1"},
        {"name over 255 bytes", WithAuth(std::string(256, 'u'), ""), "127.0.0.1"},
        {"password over 255 bytes", WithAuth("u", std::string(300, 'p')), "127.0.0.1"},
        {"empty server address", {}, ""},
        {"server name over 255 bytes", {}, std::string(256, 'h')},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSocks5Proxy proxy({}, "127.0.0.1", 1);
        ASSERT_TRUE(proxy.Start());
        Socks5Connector::Settings s = c.settings;
        s.firewall = "127.0.0.1";
        s.firewallPort = proxy.Port();
        kit::NetEndpoint endpoint;
        auto r = Socks5Connector::Connect(endpoint, s, c.host, 5500, Role::Control);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.step, Step::Refused);
        EXPECT_EQ(r.title, "SOCKS5 Error");
        EXPECT_FALSE(r.text.empty());
        EXPECT_EQ(r.kind, kit::AlertKind::Stop);
        EXPECT_FALSE(r.mustClose);
        EXPECT_FALSE(endpoint.IsConnected());
        EXPECT_FALSE(proxy.WaitForConnections(1, 200ms));
    }
}

TEST(Socks5Proxy, CloseFromAnotherThreadEndsTheWait)
{
    FakeSocks5Proxy::Behaviour b;
    b.silentAt = Stage::Method;
    FakeSocks5Proxy proxy(b, "127.0.0.1", 1);
    ASSERT_TRUE(proxy.Start());
    Socks5Connector::Settings s;
    s.firewall = "127.0.0.1";
    s.firewallPort = proxy.Port();
    kit::NetEndpoint endpoint;
    // The default wait for a reply is 10 s; the close must end it long before.
    auto connecting = std::async(std::launch::async, [&] {
        return Socks5Connector::Connect(endpoint, s, "127.0.0.1", 5500, Role::Control);
    });
    auto deadline = std::chrono::steady_clock::now() + kPrompt;
    while (std::chrono::steady_clock::now() < deadline) {
        auto records = proxy.Records();
        if (!records.empty() && records[0].method.size() == 3) break;
        std::this_thread::sleep_for(5ms);
    }
    endpoint.Close();
    ASSERT_EQ(connecting.wait_for(kPrompt), std::future_status::ready);
    ExpectFailure(connecting.get(), Step::Method, Role::Control);
}

// ---------------------------------------------------------------------------------------------
// Through a real SOCKS5 server.

std::string FindProgram(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/bin:/usr/sbin:/usr/local/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// A microsocks process on a free loopback port, for the life of this object.
class Microsocks {
public:
    ~Microsocks() { Stop(); }

    // Empty user: no authentication.
    bool Start(const std::string& program, const std::string& user = {},
               const std::string& password = {})
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = FreePort();
            std::vector<std::string> args = {program, "-i", "127.0.0.1", "-p",
                                             std::to_string(m_port)};
            if (!user.empty()) args.insert(args.end(), {"-u", user, "-P", password});
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                m_pid = -1;
                return false;
            }
            if (WaitUntilListening()) return true;
            Stop();  // most likely someone took the port meanwhile: another one
        }
        return false;
    }

    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    uint16_t Port() const { return m_port; }

private:
    bool WaitUntilListening()
    {
        auto deadline = std::chrono::steady_clock::now() + kPrompt;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            kit::NetEndpoint probe;
            if (probe.Connect("127.0.0.1", m_port, 1s)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

class Socks5Microsocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = FindProgram("microsocks");
        ASSERT_FALSE(m_program.empty())
            << "microsocks is not installed; the SOCKS5 tests need it: run "
               "scripts/install-deps.sh --tests (Debian package microsocks)";
        ASSERT_TRUE(m_echo.Start("127.0.0.1"));
        // The same port on IPv6 loopback too, for destinations that resolve there.
        m_echoV6Listening = m_echoV6.Start("::1", m_echo.Port());
    }

    Socks5Connector::Settings Firewall(const Microsocks& server, Socks5Connector::Settings s = {})
    {
        s.firewall = "127.0.0.1";
        s.firewallPort = server.Port();
        return s;
    }

    std::string m_program;
    EchoServer m_echo;
    EchoServer m_echoV6;
    bool m_echoV6Listening = false;
};

TEST_F(Socks5Microsocks, WithoutAuthentication)
{
    Microsocks server;
    ASSERT_TRUE(server.Start(m_program));
    std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
    if (m_echoV6Listening) hosts.push_back("::1");
    for (const auto& host : hosts) {
        for (Role role : {Role::Control, Role::Transfer}) {
            SCOPED_TRACE(host + ", " + RoleName(role));
            kit::NetEndpoint endpoint;
            auto r =
                Socks5Connector::Connect(endpoint, Firewall(server), host, m_echo.Port(), role);
            ASSERT_TRUE(r.ok) << r.text;
            EXPECT_EQ(ToHex(Echo(endpoint)), ToHex(kProbe));
        }
    }
    // Offering only user and password to a firewall that wants none.
    kit::NetEndpoint endpoint;
    ExpectFailure(Socks5Connector::Connect(endpoint, Firewall(server, WithAuth("u", "p")),
                                           "127.0.0.1", m_echo.Port(), Role::Control),
                  Step::Method, Role::Control);
}

TEST_F(Socks5Microsocks, WithUserAndPassword)
{
    Microsocks server;
    ASSERT_TRUE(server.Start(m_program, "kobalt", "s3cret"));
    for (Role role : {Role::Control, Role::Transfer}) {
        SCOPED_TRACE(RoleName(role));
        {
            kit::NetEndpoint endpoint;
            auto r =
                Socks5Connector::Connect(endpoint, Firewall(server, WithAuth("kobalt", "s3cret")),
                                         "127.0.0.1", m_echo.Port(), role);
            ASSERT_TRUE(r.ok) << r.text;
            EXPECT_EQ(ToHex(Echo(endpoint)), ToHex(kProbe));
        }
        {
            kit::NetEndpoint endpoint;
            ExpectFailure(
                Socks5Connector::Connect(endpoint, Firewall(server, WithAuth("kobalt", "wrong")),
                                         "127.0.0.1", m_echo.Port(), role),
                Step::Auth, role);
        }
        {
            kit::NetEndpoint endpoint;
            ExpectFailure(Socks5Connector::Connect(endpoint, Firewall(server), "127.0.0.1",
                                                   m_echo.Port(), role),
                          Step::Method, role);
        }
    }
}

TEST_F(Socks5Microsocks, DestinationRefused)
{
    Microsocks server;
    ASSERT_TRUE(server.Start(m_program));
    const uint16_t closed = FreePort();
    for (Role role : {Role::Control, Role::Transfer}) {
        SCOPED_TRACE(RoleName(role));
        kit::NetEndpoint endpoint;
        ExpectFailure(
            Socks5Connector::Connect(endpoint, Firewall(server), "127.0.0.1", closed, role),
            Step::Connect, role);
    }
}

}  // namespace
