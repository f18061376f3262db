// Transfers of a TLS server: the transfer connection is secured as well, through the firewall
// too, and must show the certificate the control connection was trusted by.
#include "FakeTransferServer.h"
#include "TempDir.h"
#include "TestCertificate.h"
#include "TransferInbox.h"
#include "kit/AlertRequest.h"
#include "store/HSetting.h"
#include "transfer/DownloadJob.h"
#include "transfer/UploadJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using hl::DownloadJob;
using hl::TransferResult;
using hl::UploadJob;
using test::FakeTransferServer;
using test::TempDir;
using test::TransferInbox;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRef = 0x0A0B0C0D;
const std::string kRequest("HTXF\x0A\x0B\x0C\x0D\0\0\0\0\0\0\0\0", 16);

const kit::TlsIdentity& Identity()
{
    static const kit::TlsIdentity identity = TestCertificate::Make();
    return identity;
}

class TransferTlsTest : public testing::Test {
protected:
    DownloadJob::Params Download(const FakeTransferServer& server, uint32_t size)
    {
        DownloadJob::Params p;
        p.address = "127.0.0.1";
        p.port = server.ControlPort();
        p.ref = kRef;
        p.size = size;
        p.folder = m_dir / "Downloads";
        p.name = "part.bin";
        p.tlsFingerprint = TestCertificate::Fingerprint(Identity());
        return p;
    }

    TempDir m_dir;
    TransferInbox m_inbox;
};

TEST_F(TransferTlsTest, ADownloadResumesOverTls)
{
    const fs::path folder = m_dir / "Downloads";
    fs::create_directories(folder);
    const std::string old = test::Pattern(1000, 3);
    const std::string fresh = test::Pattern(300 * 1024, 7);
    test::WriteFile(folder / "part.bin", old);

    FakeTransferServer server;
    const std::string object = FakeTransferServer::DownloadObject(fresh);
    server.Tls(Identity()).ReceiveRequest().Send(object).Hold();
    ASSERT_TRUE(server.Start());
    DownloadJob::Params p = Download(server, uint32_t(object.size()));
    p.resumeOffset = 1000;
    DownloadJob job(p, m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Done)
        << testing::PrintToString(m_inbox.Texts(kit::kAlertRequest));
    const std::string now = test::ReadFile(folder / "part.bin");
    EXPECT_EQ(now.size(), old.size() + fresh.size());
    EXPECT_TRUE(now == old + fresh) << "the file holds other bytes";
    EXPECT_EQ(server.Received(), kRequest);
}

TEST_F(TransferTlsTest, AnUploadFromTheServersOffsetGoesOverTls)
{
    HSetting settings("Kobaltrine-Prefs", "", m_dir.Path());
    settings.MakeDefault();
    settings.StorePrefs();
    const std::string content = test::Pattern(200 * 1024, 5);
    const fs::path file = m_dir / "up.bin";
    test::WriteFile(file, content);

    FakeTransferServer server;
    server.Tls(Identity()).ReceiveRequest().ReceiveAnnounced().Hold();
    ASSERT_TRUE(server.Start());
    UploadJob::Params p;
    p.address = "127.0.0.1";
    p.port = server.ControlPort();
    p.ref = kRef;
    p.localPath = file;
    p.offset = 4096;
    p.settings = &settings;
    p.tlsFingerprint = TestCertificate::Fingerprint(Identity());
    UploadJob job(p, m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    ASSERT_TRUE(server.WaitUntilDone());
    EXPECT_EQ(job.Result(), TransferResult::Done);
    const std::string received = server.Received();
    ASSERT_GE(received.size(), content.size() - 4096);
    EXPECT_EQ(received.substr(received.size() - (content.size() - 4096)), content.substr(4096));
}

TEST_F(TransferTlsTest, TlsRunsThroughTheFirewallsTunnel)
{
    HSetting settings("Kobaltrine-Prefs", "", m_dir.Path());
    settings.MakeDefault();
    settings.SetData("sock5", true);
    settings.SetData("firewall", "127.0.0.1");
    FakeTransferServer firewall;
    firewall.Receive(3)
        .Send(std::string("\x05\x00", 2))
        .Receive(10)
        .Send(std::string("\x05\x00\x00\x01\0\0\0\0\0\0", 10))
        .Tls(Identity())
        .ReceiveRequest()
        .Send(FakeTransferServer::DownloadObject("sealed"))
        .Hold();
    ASSERT_TRUE(firewall.Start());
    settings.SetData("firewall_port", int32_t(firewall.TransferPort()));

    DownloadJob::Params p = Download(firewall, 6);
    p.address = "10.0.0.5";
    p.port = 5600;
    p.settings = &settings;
    DownloadJob job(p, m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Done);
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "part.bin"), "sealed");
    // The firewall saw its own exchange in the clear, then only TLS.
    EXPECT_EQ(firewall.Received().substr(13), kRequest);
}

TEST_F(TransferTlsTest, AnotherCertificateOrNoTlsStopsTheTransfer)
{
    const kit::TlsIdentity other = TestCertificate::Make();
    struct Case {
        const char* what;
        bool tls;
        const kit::TlsIdentity* identity;
        const char* title;
    } const cases[] = {
        {"another certificate", true, &other, "Certificate changed!"},
        {"a plain transfer port", false, nullptr, "TLS Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        FakeTransferServer server;
        if (c.tls) server.Tls(*c.identity);
        server.Send(FakeTransferServer::DownloadObject("never")).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob job(Download(server, 5), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Failed);
        const auto alerts = inbox.Of(kit::kAlertRequest);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(kit::AlertOf(alerts[0]).title, c.title);
        EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "part.bin"));
    }
}

}  // namespace
