// TLS servers: trust on first use of the certificate, the pinned one accepted silently, a
// changed one refused, and the failures a person can meet: a plain server on the TLS port.

#include "EngineTestHelpers.h"
#include "FakeSocks5Proxy.h"
#include "TestCertificate.h"
#include "kit/Paths.h"
#include "store/KnownServers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const kit::TlsIdentity& Identity()
{
    static const kit::TlsIdentity identity = TestCertificate::Make();
    return identity;
}

// The known servers file lives in a data folder of the test's own.
class EngineTlsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_data = fs::temp_directory_path() / ("kob-tls-data-" + std::to_string(getpid()));
        fs::remove_all(m_data);
        setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        server.UseTls(Identity());
    }
    void TearDown() override
    {
        h.Engine().Close();
        fs::remove_all(m_data);
    }

    std::string Fingerprint() const { return TestCertificate::Fingerprint(Identity()); }
    std::string KnownFile() const
    {
        std::ifstream in(KnownServers::DefaultFile());
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void Answer(bool accept, const std::string& fingerprint)
    {
        ASSERT_TRUE(h.Post(
            kit::Message::Of(MSG_CERTIFICATE_ANSWER, hl::CertificateAnswer{fingerprint, accept})));
    }
    // Connects over TLS and serves the Hotline handshake: H_CONNECTED with the fingerprint.
    void ExpectConnected()
    {
        client = server.Accept();
        ASSERT_TRUE(client) << "no TLS client came";
        ASSERT_TRUE(client->AcceptHandshake());
        auto connected = h.App().Next(H_CONNECTED);
        ASSERT_TRUE(connected);
        const auto* body = connected->Body<hl::Connected>();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->tls);
        EXPECT_EQ(body->fingerprint, Fingerprint());
        EXPECT_EQ(h.Engine().ServerFingerprint(), Fingerprint());
    }

    fs::path m_data;
};

TEST_F(EngineTlsTest, FirstUseAsksKeepsTheAnswerAndThenGoesQuietly)
{
    ASSERT_TRUE(h.ConnectTls(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client);
    auto question = h.App().Next(MSG_CERTIFICATE_QUESTION);
    ASSERT_TRUE(question);
    const auto* asked = question->Body<hl::CertificateQuestion>();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->fingerprint, Fingerprint());
    EXPECT_EQ(asked->address, "127.0.0.1");
    EXPECT_EQ(asked->port, server.Port());
    EXPECT_EQ(asked->file, KnownServers::DefaultFile().string());
    EXPECT_FALSE(asked->problem.empty()) << "a self-signed certificate";
    // Nothing goes to the server while the user thinks; an answer to another question is
    // not this one's.
    Answer(true, "00:11");
    EXPECT_TRUE(client->ExpectSilence(100ms));
    Answer(true, Fingerprint());
    // The question may have taken longer than the server waits: the connect starts afresh,
    // and the fresh connection goes on without another question.
    EXPECT_TRUE(client->WaitForClientClose());
    ExpectConnected();
    EXPECT_EQ(KnownFile().find("127.0.0.1 " + std::to_string(server.Port()) + " " + Fingerprint()),
              KnownFile().find('\n') + 1)
        << KnownFile();

    // The same certificate again: no question.
    ASSERT_TRUE(h.ConnectTls(server.Port()));
    ExpectConnected();
    EXPECT_EQ(h.App().Count(MSG_CERTIFICATE_QUESTION), 1u);
}

TEST_F(EngineTlsTest, ANoOrACloseToTheQuestionEndsTheConnect)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "refused");
        const size_t ended = h.App().Count(MSG_CONNECTION_ENDED);
        ASSERT_TRUE(h.ConnectTls(server.Port()));
        client = server.Accept();
        ASSERT_TRUE(client);
        ASSERT_TRUE(h.App().Next(MSG_CERTIFICATE_QUESTION));
        if (close) {
            h.Engine().Close();  // waits for the connect thread: the wait must end
        } else {
            Answer(false, Fingerprint());
            EXPECT_TRUE(h.App().WaitForCount(MSG_CONNECTION_ENDED, ended + 1));
        }
        EXPECT_TRUE(client->WaitForClientClose());
        EXPECT_EQ(h.App().Count(H_CONNECTED), 0u);
        EXPECT_FALSE(fs::exists(KnownServers::DefaultFile()));
    }
}

TEST_F(EngineTlsTest, AChangedCertificateIsRefusedUnlessTheConnectSaysToAcceptIt)
{
    const std::string old = TestCertificate::Fingerprint(TestCertificate::Make());
    ASSERT_TRUE(KnownServers().Remember("127.0.0.1", server.Port(), old));
    const std::string before = KnownFile();

    ASSERT_TRUE(h.ConnectTls(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client);
    auto alert = h.App().Next(kit::kAlertRequest);
    ASSERT_TRUE(alert);
    EXPECT_EQ(kit::AlertOf(*alert).title, HotlineClient::kCertificateChangedTitle);
    const std::string text = kit::AlertOf(*alert).text;
    EXPECT_NE(text.find("Trusted: " + old), std::string::npos) << text;
    EXPECT_NE(text.find(Fingerprint()), std::string::npos) << text;
    EXPECT_NE(text.find("delete line 2 of " + KnownServers::DefaultFile().string()),
              std::string::npos)
        << text;
    EXPECT_TRUE(client->WaitForClientClose());
    EXPECT_TRUE(h.App().Next(MSG_CONNECTION_ENDED));
    EXPECT_EQ(h.App().Count(MSG_CERTIFICATE_QUESTION), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u);
    EXPECT_EQ(KnownFile(), before);

    ASSERT_TRUE(h.ConnectTls(server.Port(), true));
    ExpectConnected();
    EXPECT_EQ(KnownServers().Check("127.0.0.1", server.Port(), Fingerprint()).match,
              KnownServers::Match::Same);
}

TEST_F(EngineTlsTest, APlainServerOnTheTlsPortFailsAtOnce)
{
    FakeHotlineServer plain;
    ASSERT_TRUE(plain.Start());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(h.ConnectTls(plain.Port()));
    client = plain.Accept();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->AnswerHandshake());  // what a plain server says to the first bytes
    auto alert = h.App().Next(kit::kAlertRequest);
    ASSERT_TRUE(alert);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(kit::AlertOf(*alert).title, "TLS Error");
    EXPECT_NE(kit::AlertOf(*alert).text.find("does not offer TLS on this port"), std::string::npos)
        << kit::AlertOf(*alert).text;
    EXPECT_TRUE(h.App().Next(MSG_CONNECTION_ENDED));
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u);
}

TEST_F(EngineTlsTest, TlsRunsThroughTheFirewall)
{
    test::FakeSocks5Proxy proxy({}, FakeHotlineServer::kAddress, server.Port());
    ASSERT_TRUE(proxy.Start());
    h.Prefs().SetData("sock5", true);
    h.Prefs().SetData("firewall", "127.0.0.1");
    h.Prefs().SetData("firewall_port", int32_t(proxy.Port()));
    ASSERT_TRUE(h.ConnectTls(server.Port(), true));
    ExpectConnected();
    ASSERT_TRUE(proxy.WaitForConnections(1, 5s));
}

}  // namespace
