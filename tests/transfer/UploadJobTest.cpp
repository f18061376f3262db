#include "transfer/UploadJob.h"

#include "FakeTransferServer.h"
#include "TempDir.h"
#include "TransferInbox.h"
#include "engine/Records.h"
#include "kit/AlertRequest.h"
#include "store/HSetting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using hl::TransferResult;
using hl::UploadJob;
using test::FakeTransferServer;
using test::TempDir;
using test::TransferInbox;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A cancel that waited for the silent server would sit out its 120-second silence limit;
// anything well short of that is "at once", however busy the machine.
constexpr auto kAtOnce = 5s;

constexpr uint32_t kRef = 0x00C0FFEE;

// Mid-September 2020, 12:26:40 UTC: the modification time the tests give their files, and
// its Hotline date (year 2020, seconds since its start).
constexpr int64_t kModified = 1600000000;
const std::string kModifiedDate("\x07\xE4\0\0\x01\x52\x2F\x00", 8);

// The file's birth time as the file system tells it, else its modification time, as a
// Hotline date.
std::string CreatedDate(const fs::path& file)
{
    struct statx times {};
    EXPECT_EQ(statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &times), 0);
    const int64_t born = (times.stx_mask & STATX_BTIME) != 0 ? times.stx_btime.tv_sec : kModified;
    hl::Bytes date;
    hl::AppendHotlineDate(date, hl::HotlineDateFromUnix(born));
    return std::string(date.begin(), date.end());
}

void SetModified(const fs::path& file)
{
    const struct timespec times[2] = {{kModified, 0}, {kModified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The request and object head a server must see for `dataLength` bytes of `file`, whose
// "INFO" fork names it `name` with the type code `type`: two forks, the real dates.
std::string ExpectedStart(uint32_t dataLength, const std::string& type, const std::string& name,
                          const fs::path& file)
{
    const auto u32 = FakeTransferServer::U32;
    const auto u16 = FakeTransferServer::U16;
    const uint32_t head = uint32_t(hl::UploadHeadSize(name.size()));
    return "HTXF" + u32(kRef) + u32(dataLength + head) + u32(0) +  //
           "FILP" + u16(1) + std::string(16, '\0') + u16(2) +      //
           "INFO" + std::string(8, '\0') + u32(uint32_t(74 + name.size())) + "AMAC" + type +
           "????" + u32(0) + std::string("\0\0\x01\0", 4) + std::string(32, '\0') +
           CreatedDate(file) + kModifiedDate + u16(0) + u16(uint16_t(name.size())) + name + u16(0) +
           "DATA" + std::string(8, '\0') + u32(dataLength);
}

class UploadJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<HSetting>("Kobaltrine-Prefs", "", m_dir.Path());
        m_settings->MakeDefault();
        m_settings->SetData("sock5", false);
        m_settings->StorePrefs();
    }

    UploadJob::Params Params(const FakeTransferServer& server, fs::path file, uint32_t offset)
    {
        UploadJob::Params p;
        p.address = "127.0.0.1";
        p.port = server.ControlPort();
        p.ref = kRef;
        p.task = 9;
        p.localPath = std::move(file);
        p.offset = offset;
        p.settings = m_settings.get();
        return p;
    }

    TempDir m_dir;
    std::unique_ptr<HSetting> m_settings;
};

int64_t SumOfAdvances(const TransferInbox& inbox)
{
    int64_t sum = 0;
    for (const kit::Message& m : inbox.Of(hl::MSG_TRANSFER_ADVANCE)) {
        sum += m.GetInt32("data");
        EXPECT_EQ(m.GetInt64("done"), sum);
    }
    return sum;
}

TEST_F(UploadJobTest, SendsTheFileFromTheServersOffset)
{
    const std::string content = test::Pattern(1000);
    const fs::path file = m_dir / "notes.txt";
    test::WriteFile(file, content);
    SetModified(file);
    // The name as the request carried it (wire bytes), or without one the local file's.
    const std::string wireName("Notes \xA5.txt", 11);
    struct Case {
        uint32_t offset;
        std::string name;
        std::string shown;
    } const cases[] = {{0, "", "notes.txt"}, {400, wireName, wireName}, {1000, "", "notes.txt"}};
    for (const Case& c : cases) {
        const uint32_t offset = c.offset;
        SCOPED_TRACE(offset);
        TransferInbox inbox;
        FakeTransferServer server;
        server.ReceiveRequest().ReceiveAnnounced().Hold();
        ASSERT_TRUE(server.Start());
        UploadJob::Params params = Params(server, file, offset);
        params.name = c.name;
        UploadJob job(params, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        ASSERT_TRUE(server.WaitUntilDone());

        const uint32_t length = 1000 - offset;
        EXPECT_EQ(server.Received(),
                  ExpectedStart(length, "TEXT", c.shown, file) + content.substr(offset));
        EXPECT_EQ(job.Result(), TransferResult::Done);
        EXPECT_TRUE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
        EXPECT_FALSE(inbox.Has(kit::kAlertRequest));
        EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_RESET));  // the row keeps its label
        ASSERT_FALSE(inbox.Of(hl::MSG_TRANSFER_BAR_COLOR).empty());
        EXPECT_EQ(inbox.All().front().what, hl::MSG_TRANSFER_BAR_COLOR);
        EXPECT_EQ(inbox.Of(hl::MSG_TRANSFER_BAR_COLOR)[0].GetInt32("color"), 0x00FF0000);
        EXPECT_EQ(inbox.Of(hl::MSG_TRANSFER_MAXIMUM)[0].GetInt64("max_value"), length);
        EXPECT_EQ(inbox.Of(hl::MSG_TRANSFER_MAXIMUM)[0].GetInt64("file_size"), 1000);
        EXPECT_EQ(SumOfAdvances(inbox), length);
        const auto ended = inbox.Of(hl::MSG_TRANSFER_ENDED)[0];
        EXPECT_EQ(ended.GetInt64("bytes"), length);
        EXPECT_FALSE(ended.GetBool("download", true));
    }
}

TEST_F(UploadJobTest, LargeFileGoesInPiecesThatAddUp)
{
    const std::string content = test::Pattern(200000, 5);
    const fs::path file = m_dir / "README";  // no extension: the content says binary
    test::WriteFile(file, content);
    SetModified(file);
    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest().ReceiveAnnounced().Hold();
    ASSERT_TRUE(server.Start());
    UploadJob job(Params(server, file, 0), inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    ASSERT_TRUE(server.WaitUntilDone());

    EXPECT_EQ(job.Result(), TransferResult::Done);
    EXPECT_EQ(server.Received(), ExpectedStart(200000, "BINA", "README", file) + content);
    EXPECT_EQ(SumOfAdvances(inbox), 200000);
    EXPECT_EQ(inbox.Of(hl::MSG_TRANSFER_ADVANCE).back().GetInt64("done"), 200000);
    EXPECT_EQ(inbox.Texts(hl::MSG_TRANSFER_STATUS).back().substr(0, 5), "100% ");
}

TEST_F(UploadJobTest, MissingSettingsFileStopsBeforeConnecting)
{
    const fs::path file = m_dir / "a.txt";
    test::WriteFile(file, "abc");
    TransferInbox inbox;
    FakeTransferServer server;
    server.Hold();
    ASSERT_TRUE(server.Start());
    UploadJob::Params p = Params(server, file, 0);
    p.settingsFile = m_dir / "no-such-settings";
    UploadJob job(p, inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Failed);
    const auto alerts = inbox.Of(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(kit::AlertOf(alerts[0]).text, "Could not open Kobaltrine setting file");
    EXPECT_EQ(int32_t(kit::AlertOf(alerts[0]).kind), int32_t(kit::AlertKind::Info));
    EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    EXPECT_FALSE(server.Accepted());
}

TEST_F(UploadJobTest, RefusedBeforeAnythingIsSent)
{
    const fs::path big = m_dir / "huge.bin";
    const fs::path small = m_dir / "small.bin";
    test::WriteFile(small, "12345");
    {
        // Sparse: no disk is used for the 5 GiB.
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(5) << 30), 0);
        close(fd);
    }
    struct Case {
        const char* what;
        fs::path file;
        uint32_t offset;
        const char* text;
    };
    const Case cases[] = {
        {"too big for 32 bits", big, 0, "too big"},
        {"too big even from an offset", big, 4000000000u, "too big"},
        {"offset beyond the end", small, 6, "already holds 6 bytes"},
        {"missing file", m_dir / "gone.bin", 0, "Could not open localfile ...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        FakeTransferServer server;
        server.Hold();
        ASSERT_TRUE(server.Start());
        UploadJob job(Params(server, c.file, c.offset), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        ASSERT_TRUE(server.WaitUntilDone());
        EXPECT_EQ(job.Result(), TransferResult::Failed);
        EXPECT_EQ(server.Received(), "");
        const auto alerts = inbox.Of(kit::kAlertRequest);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(kit::AlertOf(alerts[0]).title, "Failed to upload");
        EXPECT_NE(kit::AlertOf(alerts[0]).text.find(c.text), std::string::npos)
            << kit::AlertOf(alerts[0]).text;
        EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    }
}

TEST_F(UploadJobTest, CancelEndsAtOnceWhenTheServerStopsReading)
{
    // Far more than the socket buffers hold, so the thread waits in a send.
    const fs::path file = m_dir / "big.bin";
    test::WriteFile(file, test::Pattern(32 << 20));
    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest().Stall();
    ASSERT_TRUE(server.Start());
    UploadJob job(Params(server, file, 0), inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE));
    EXPECT_FALSE(job.HasEnded());

    const auto before = std::chrono::steady_clock::now();
    job.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - before, kAtOnce);
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Cancelled);
    EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    EXPECT_FALSE(inbox.Has(kit::kAlertRequest));
}

TEST_F(UploadJobTest, AServerThatNeverReadsEndsTheUploadAtTheSilenceLimit)
{
    // Far more than the socket buffers hold, so a send has to wait for the server.
    const fs::path file = m_dir / "big.bin";
    test::WriteFile(file, test::Pattern(32 << 20));
    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest().Stall();
    ASSERT_TRUE(server.Start());
    UploadJob::Params params = Params(server, file, 0);
    params.silenceLimit = 300ms;
    UploadJob job(params, inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED, 20s));
    EXPECT_EQ(job.Result(), TransferResult::Broken);
    EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    const auto alerts = inbox.Texts(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("The server took nothing of the upload for 1 second, so it was "
                             "given up; "),
              std::string::npos)
        << alerts[0];
    EXPECT_NE(alerts[0].find(" of " + std::to_string(32 << 20) + " bytes had been sent"),
              std::string::npos)
        << alerts[0];
    const auto statuses = inbox.Texts(hl::MSG_TRANSFER_STATUS);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Failed: the server took nothing for 1 s");
}

TEST_F(UploadJobTest, BrokenConnectionIsAlertedWithoutTheDoneSound)
{
    const fs::path file = m_dir / "big.bin";
    test::WriteFile(file, test::Pattern(32 << 20));
    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest().Receive(133 + 100000);  // then the connection closes
    ASSERT_TRUE(server.Start());
    UploadJob job(Params(server, file, 0), inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Broken);
    EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    const auto alerts = inbox.Texts(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("The connection broke after "), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find(" of " + std::to_string(32 << 20) + " bytes"), std::string::npos)
        << alerts[0];
}

}  // namespace
