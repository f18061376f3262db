// The terminal client against a TLS server: nobody is there to ask about a certificate, so
// a new one is refused with its fingerprint unless the command line trusts it beforehand.

#include "CliRunFixture.h"
#include "TestCertificate.h"

#include "kit/NetEndpoint.h"

namespace fs = std::filesystem;
using kobtest::CliRunTest;
using kobtest::ReadWhole;

namespace {

class CliTlsRunTest : public CliRunTest {
protected:
    void SetUp() override
    {
        CliRunTest::SetUp();
        server.UseTls(m_identity);
    }
    std::string Fingerprint() const { return TestCertificate::Fingerprint(m_identity); }

    kit::TlsIdentity m_identity = TestCertificate::Make();
};

TEST_F(CliTlsRunTest, ANewCertificateIsRefusedWithItsFingerprint)
{
    auto process = Run({"--tls", Address(), "info"});
    auto client = server.Accept();
    ASSERT_TRUE(client);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err,
              "kobaltrine-cli: the certificate of 127.0.0.1:" + std::to_string(server.Port()) +
                  " is not trusted yet; its SHA-256 fingerprint is " + Fingerprint() +
                  ". If it is the server's, run again with --accept-new-certificate "
                  "to trust it\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(client->WaitForClientClose());
    EXPECT_FALSE(fs::exists(process->DataHome() / "kobaltrine" / "known_servers"));
}

TEST_F(CliTlsRunTest, AcceptingTrustsItAndAHotlinesAddressAsksForTls)
{
    const std::string port = std::to_string(server.Port());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--tls", "--accept-new-certificate", Address(), "info"},
          std::vector<std::string>{"--accept-new-certificate", "hotlines://127.0.0.1:" + port,
                                   "info"}}) {
        SCOPED_TRACE(args[1]);
        auto process = Run(args);
        auto client = LogIn();
        ASSERT_TRUE(client);
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("Server:"), std::string::npos);
        EXPECT_EQ(ReadWhole(process->DataHome() / "kobaltrine" / "known_servers")
                      .find("127.0.0.1 " + port + " " + Fingerprint() + "\n"),
                  ReadWhole(process->DataHome() / "kobaltrine" / "known_servers").find('\n') + 1);
    }
}

TEST_F(CliTlsRunTest, AChangedCertificateSaysHowToTrustTheNewOne)
{
    auto process = Make({"--tls", Address(), "info"});
    const fs::path known = process->DataHome() / "kobaltrine" / "known_servers";
    fs::create_directories(known.parent_path());
    std::ofstream(known) << "127.0.0.1 " << server.Port() << " AA:BB:CC\n";
    ASSERT_TRUE(process->Start());
    auto client = server.Accept();
    ASSERT_TRUE(client);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 4);
    EXPECT_NE(outcome.err.find("Trusted: AA:BB:CC\nNow:     " + Fingerprint()), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("run again with --accept-new-certificate"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadWhole(known), "127.0.0.1 " + std::to_string(server.Port()) + " AA:BB:CC\n");
}

TEST_F(CliTlsRunTest, ListenReconnectTrustsOnlyTheFirstCertificateAndStopsAtAnother)
{
    auto process =
        Run({"--tls", "--accept-new-certificate", "--reconnect", Address(), "listen", "30"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    client->Close();
    // Back after the first wait, behind another certificate: refused, and not tried again.
    server.UseTls(TestCertificate::Make());
    client = server.Accept(std::chrono::seconds(5));
    ASSERT_TRUE(client);
    const auto outcome = process->Wait(std::chrono::seconds(10));
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 4);
    EXPECT_NE(outcome.err.find("Trusted: " + Fingerprint()), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("reconnecting in", outcome.err.find("Trusted:")), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(server.Accept(std::chrono::milliseconds(300)));
}

// The option trusts a new certificate of the control connection only: a transfer that shows
// another one is refused, and the refusal does not send the user to an option already given.
TEST_F(CliTlsRunTest, ATransferBehindAnotherCertificateDoesNotSuggestTheOptionGiven)
{
    using F = kobtest::FakeHotlineConnection;
    kobtest::FakeHotlineServer transfers;
    ASSERT_TRUE(transfers.Start(true));
    transfers.UseTls(m_identity);
    const fs::path local = root / "local";
    fs::create_directories(local);
    auto process =
        Run({"--tls", "--accept-new-certificate", "127.0.0.1:" + std::to_string(transfers.Port()),
             "get", "song.mp3", local.string()});
    auto client = transfers.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake() && client->ServeLogin({}));
    auto listing = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
    ASSERT_TRUE(listing && client->Send(F::Reply(listing->Id())));
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
    ASSERT_TRUE(request);
    transfers.UseTls(TestCertificate::Make());
    ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 5)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 6)));
    transfers.AcceptTransfer();
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 4);
    EXPECT_NE(outcome.err.find("The transfer connection shows a certificate other than the "
                               "server's"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("--accept-new-certificate"), std::string::npos) << outcome.err;
}

}  // namespace
