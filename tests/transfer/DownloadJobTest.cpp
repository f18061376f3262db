/*
 * Runs hl::DownloadJob against a scripted FakeTransferServer and checks what it leaves on disk,
 * what it posts and how it ends. A typical case scripts and starts the server, builds the job from
 * Params and an inbox's targets, then waits for MSG_TRANSFER_ENDED before it looks at files,
 * messages and Result(). The fixture owns the temporary folder, an inbox and the tag, so they
 * outlive a job declared in a test body. Where one job runs after another, the next gets a fresh
 * TransferInbox, because messages stay in an inbox and an old end message would satisfy the new
 * wait. A script that finishes with Hold() keeps the connection open, so a closed socket cannot be
 * what tells the job that the data is complete.
 */
#include "transfer/DownloadJob.h"

#include "FakeTransferServer.h"
#include "TempDir.h"
#include "TransferInbox.h"
#include "kit/AlertRequest.h"
#include "store/HSetting.h"
#include "transfer/DownloadFileName.h"
#include "transfer/ProgressPacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using hl::DownloadJob;
using hl::TransferResult;
using test::FakeTransferServer;
using test::TempDir;
using test::TransferInbox;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A cancel that waited for the silent server would sit out its 120-second silence limit;
// anything well short of that is "at once", however busy the machine.
constexpr auto kAtOnce = 5s;

// Four different bytes, so a swapped byte order would show in the request: 0x0A0B0C0D has to go
// out as 0A 0B 0C 0D, high byte first.
constexpr uint32_t kRef = 0x0A0B0C0D;
// The 16 bytes the job sends first: four letters, the four bytes of kRef and eight zeros. The
// length is given because a string built from the bare literal would stop at the first zero byte,
// after 8 bytes.
const std::string kRequest("HTXF\x0A\x0B\x0C\x0D\0\0\0\0\0\0\0\0", 16);

class DownloadJobTest : public testing::Test {
protected:
    // Fills in the values the cases share; a case changes single fields afterwards. The folder is
    // named here but not created, which lets cases check whether the job makes it. The resume
    // offset, silence limit, clock and settings keep their defaults unless a case sets them.
    DownloadJob::Params Params(const FakeTransferServer& server, std::string name, uint32_t size)
    {
        DownloadJob::Params p;
        p.address = "127.0.0.1";
        p.port = server.ControlPort();
        p.ref = kRef;
        p.task = 42;
        p.tag = &m_tag;
        p.size = size;
        p.folder = m_dir / "Downloads";
        p.name = std::move(name);
        return p;
    }

    // Starts the job and waits for its end; the 'MTRC' it posted.
    kit::Message RunToEnd(DownloadJob& job)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a Message. If no end arrives, the empty Message
        // returned below makes ResultOf fall back to -1.
        EXPECT_TRUE(job.Start());
        EXPECT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED)) << "the job did not end";
        const auto ended = m_inbox.Of(hl::MSG_TRANSFER_ENDED);
        return ended.empty() ? kit::Message() : ended.front();
    }

    // Reads the result out of the posted message, not from the job, so the value under test is the
    // one a receiver would see. A message without the field gives -1.
    static TransferResult ResultOf(const kit::Message& ended)
    {
        return TransferResult(ended.GetInt32("result", -1));
    }

    std::vector<std::string> AlertTexts() const { return m_inbox.Texts(kit::kAlertRequest); }
    bool Sounded() const { return m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND); }

    // Members are destroyed in reverse order, so the inbox goes before the folder. The job carries
    // the address of m_tag and posts it back as "pointer", so the tag must live as long as the job
    // does.
    TempDir m_dir;
    TransferInbox m_inbox;
    int m_tag = 0;
};

TEST_F(DownloadJobTest, TenDataBytesAfterAnInfoForkOf77)
{
    // The folder exists beforehand here, so this case does not depend on the job creating it.
    fs::create_directory(m_dir / "Downloads");
    FakeTransferServer server;
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("0123456789")).Hold();
    ASSERT_TRUE(server.Start());

    DownloadJob job(Params(server, "ten.txt", 10), m_inbox.Targets());
    const kit::Message ended = RunToEnd(job);

    EXPECT_EQ(server.Received(), kRequest);
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "ten.txt"), "0123456789");
    EXPECT_EQ(ResultOf(ended), TransferResult::Done);
    EXPECT_EQ(ended.GetPointer("pointer"), &m_tag);
    EXPECT_EQ(ended.GetInt64("bytes"), 10);
    EXPECT_EQ(ended.GetInt64("total"), 10);
    EXPECT_EQ(ended.GetInt32("task"), 42);
    // The message carries the reference as a signed 32-bit number, hence the cast of the unsigned
    // constant before comparing.
    EXPECT_EQ(ended.GetInt32("ref"), int32_t(kRef));
    EXPECT_TRUE(ended.GetBool("download"));
    EXPECT_TRUE(Sounded());
    EXPECT_TRUE(AlertTexts().empty());

    // Three texts precede the first progress text, which is why later cases look for progress from
    // index 3 on. The ten bytes make up the whole file, so the one progress text already reads
    // 100%.
    EXPECT_EQ(m_inbox.Texts(hl::MSG_TRANSFER_STATUS),
              (std::vector<std::string>{"Connecting...", "Sending commands...", "Receiving data...",
                                        "100% 10Bytes"}));
    EXPECT_EQ(m_inbox.Texts(hl::MSG_TRANSFER_RESET), std::vector<std::string>{"ten.txt"});
    // ASSERT, not EXPECT: the next line indexes element 0, which would be out of range on an empty
    // list.
    ASSERT_EQ(m_inbox.Of(hl::MSG_TRANSFER_MAXIMUM).size(), 1u);
    EXPECT_EQ(m_inbox.Of(hl::MSG_TRANSFER_MAXIMUM)[0].GetInt64("max_value"), 10);
    const auto advances = m_inbox.Of(hl::MSG_TRANSFER_ADVANCE);
    ASSERT_EQ(advances.size(), 1u);
    EXPECT_EQ(advances[0].GetInt32("data"), 10);
    EXPECT_EQ(advances[0].GetInt64("done"), 10);
    EXPECT_EQ(job.Result(), TransferResult::Done);
}

// An empty fork ends with a result of its own, Empty, and not with Done. The missing Downloads
// folder and the absent reset message show that the job sets up neither the file nor the row
// before it knows there is data to write.
TEST_F(DownloadJobTest, EmptyDataForkCreatesNoFileAndGivesNoSound)
{
    FakeTransferServer server;
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("")).Hold();
    ASSERT_TRUE(server.Start());

    DownloadJob job(Params(server, "empty", 0), m_inbox.Targets());
    const kit::Message ended = RunToEnd(job);

    EXPECT_EQ(ResultOf(ended), TransferResult::Empty);
    EXPECT_FALSE(fs::exists(m_dir / "Downloads"));
    EXPECT_FALSE(Sounded());
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_FALSE(m_inbox.Has(hl::MSG_TRANSFER_RESET));
}

// The temporary folder exists, so for the first job just "Downloads" is missing and gets created.
// For the second both "a" and "b" are missing: the job fails and must not leave "a" behind as a
// half-made path. The alert names the .hpf file, since data is first written under that partial
// name.
TEST_F(DownloadJobTest, CreatesOneMissingFolderLevelButNotTwo)
{
    {
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("abc")).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob job(Params(server, "file", 3), m_inbox.Targets());
        EXPECT_EQ(ResultOf(RunToEnd(job)), TransferResult::Done);
        EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "file"), "abc");
    }
    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("abc")).Hold();
    ASSERT_TRUE(server.Start());
    DownloadJob::Params p = Params(server, "file", 3);
    p.folder = m_dir / "a" / "b";
    DownloadJob job(p, inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Failed);
    EXPECT_EQ(inbox.Texts(kit::kAlertRequest),
              std::vector<std::string>{"Could not create localfile...\n" +
                                       (m_dir / "a" / "b" / "file.hpf").string()});
    EXPECT_FALSE(fs::exists(m_dir / "a"));
    EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
}

TEST_F(DownloadJobTest, ResumesAfterAnExistingFile)
{
    // One local file and one resume request. An empty offset means the job was given none and
    // continues at the end of what it finds; a set offset is a demand that at least that many
    // bytes are already held.
    struct Case {
        const char* what;
        size_t existing;
        std::optional<uint32_t> offset;
        bool ok;
        size_t kept;  // bytes of the old file before the new data
    };
    const Case cases[] = {
        {"append at the end", 1000, std::nullopt, true, 1000},
        {"offset equals the length", 1000, 1000u, true, 1000},
        // The stale tail is longer than the new data, so only a cut shows in the result.
        {"longer file is cut back", 2000, 1000u, true, 1000},
        {"shorter file is refused", 500, 1000u, false, 500},
        {"missing file is refused", 0, 1000u, false, 0},
    };
    // With 700 new bytes the accepted cases must each end at 1000 + 700 = 1700 bytes. In the
    // cut-back case the new data written at 1000 without a cut would leave 2000 bytes, the last
    // 300 of them stale.
    const std::string fresh = test::Pattern(700, 7);
    // The partial file this program writes, or a copy an earlier version left under the name.
    for (const char* held : {"part.bin.hpf", "part.bin"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + held);
            TransferInbox inbox;
            const fs::path folder = m_dir / "Downloads";
            fs::create_directories(folder);
            const std::string old = test::Pattern(c.existing, 3);
            // In the missing-file case nothing is written at all, because an empty file would be a
            // different situation from no file.
            if (c.existing > 0) test::WriteFile(folder / held, old);

            FakeTransferServer server;
            server.ReceiveRequest().Send(FakeTransferServer::DownloadObject(fresh)).Hold();
            ASSERT_TRUE(server.Start());
            DownloadJob::Params p = Params(server, "part.bin", 700);
            p.resumeOffset = c.offset;
            DownloadJob job(p, inbox.Targets());
            ASSERT_TRUE(job.Start());
            ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));

            if (c.ok) {
                EXPECT_EQ(job.Result(), TransferResult::Done);
                // Whichever name held the old bytes, the finished file carries the plain name and
                // the partial name is gone.
                EXPECT_EQ(test::ReadFile(folder / "part.bin"), old.substr(0, c.kept) + fresh);
                EXPECT_FALSE(fs::exists(folder / "part.bin.hpf"));
                EXPECT_TRUE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
            } else {
                EXPECT_EQ(job.Result(), TransferResult::Failed);
                // A refused resume leaves the old file byte for byte as it was. For the missing
                // file both sides read as empty, so the next line checks existence separately: the
                // refusal must not have created an empty file.
                EXPECT_EQ(test::ReadFile(folder / held), old);
                EXPECT_EQ(fs::exists(folder / held), c.existing > 0);
                EXPECT_EQ(inbox.Texts(kit::kAlertRequest).size(), 1u);
                EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
            }
            // The cases share one folder, and a file left behind would count as held data for the
            // next. One of the two names is usually absent; the error_code overload keeps a failed
            // removal from throwing.
            std::error_code ignored;
            fs::remove(folder / "part.bin", ignored);
            fs::remove(folder / "part.bin.hpf", ignored);
        }
}

TEST_F(DownloadJobTest, ResumeWhoseForkHeaderGivesTheWholeLength)
{
    // The local copy holds "Hello, "; the server sends "world!" and keeps the connection open,
    // so a download that waits for more than it gets runs into the silence limit instead.
    const std::string held = "Hello, ";
    const std::string rest = "world!";
    // The length of everything sent ahead of the data. Transfer sizes count it, so a transfer size
    // of head + 6 means six bytes of file data.
    const uint64_t head = FakeTransferServer::DownloadObjectHead(0).size();
    // A complete further fork, header and five data bytes. It follows the data fork directly on
    // the connection, so a job that reads past the sixth data byte would put this header into the
    // file.
    const std::string resource = FakeTransferServer::ForkHeader("MACR", 5) + "rsrc!";
    // The ways a server may state lengths on a resume. The local file has 7 bytes, 6 are to come
    // and the whole is 13. A fork length of 13 therefore has to be recognised as the whole file.
    // In the last case the transfer size less the head is 6 + 5 = 11, which does not equal the
    // remaining data, and only the file size of 6 settles it.
    struct Case {
        const char* what;
        uint32_t forkLength;
        std::string after;  // what follows the data fork on the connection
        uint64_t transferSize;
        std::optional<uint64_t> fileSize;
    } const cases[] = {
        {"the fork gives what follows", 6, "", head + 6, std::nullopt},
        {"the whole length, 108 counts what is left", 13, "", head + 6, std::nullopt},
        // phxd: the fork, 207 and 108 all count what is still to come.
        {"the fork and 207 give what follows", 6, "", head + 6, 6},
        // mobius: 108 and 207 count the rest (108 the resource fork's data too), the fork the
        // whole file.
        {"the whole length and a resource fork after it", 13, resource, head + 6 + 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        const fs::path folder = m_dir / "Downloads";
        fs::create_directories(folder);
        test::WriteFile(folder / "hello.txt", held);
        FakeTransferServer server;
        server.ReceiveRequest()
            .Send(FakeTransferServer::DownloadObjectHead(c.forkLength) + rest + c.after)
            .Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob::Params p = Params(server, "hello.txt", 0);
        // The helper takes a 32-bit size while the case holds a 64-bit one, so the field is set
        // here instead of being passed through Params.
        p.size = c.transferSize;
        p.fileSize = c.fileSize;
        p.resumeOffset = uint32_t(held.size());
        // Short enough that a job waiting for bytes that will not come ends with a result other
        // than Done, instead of sitting through the long default limit.
        p.silenceLimit = 3s;
        DownloadJob job(p, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));

        EXPECT_EQ(job.Result(), TransferResult::Done);
        EXPECT_EQ(test::ReadFile(folder / "hello.txt"), "Hello, world!");
        EXPECT_TRUE(inbox.Texts(kit::kAlertRequest).empty());
        EXPECT_TRUE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
        ASSERT_EQ(inbox.Of(hl::MSG_TRANSFER_MAXIMUM).size(), 1u);
        const kit::Message maximum = inbox.Of(hl::MSG_TRANSFER_MAXIMUM)[0];
        // The progress maximum covers this transfer alone, 6 bytes, while file_size covers the
        // whole file: 7 held + 6 received = 13.
        EXPECT_EQ(maximum.GetInt64("max_value"), 6);
        EXPECT_EQ(maximum.GetInt64("file_size"), 13);
        EXPECT_EQ(inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt64("bytes"), 6);
        server.Stop();
    }
}

TEST_F(DownloadJobTest, ADownloadThatWroteNothingLeavesNoFileBehind)
{
    // The job may remove just what it made itself. A folder it created goes again along with the
    // empty file; one that was there before has to stay.
    struct Case {
        const char* what;
        bool folderExists;
    } const cases[] = {{"into a folder it made", false}, {"into a folder that was there", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        const fs::path folder = m_dir / "Downloads";
        std::error_code ignored;
        // Clears whatever the preceding case left, so that the folder's existence at the start
        // depends on folderExists alone.
        fs::remove_all(folder, ignored);
        if (c.folderExists) fs::create_directories(folder);
        FakeTransferServer server;
        // The data fork is announced, then the connection ends before its first byte.
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(1000));
        // With no Hold() in the script the server closes after the head. The data fork had been
        // announced, so the result is Broken and not Failed, and one alert is posted.
        ASSERT_TRUE(server.Start());
        DownloadJob job(Params(server, "nothing.bin", 1000), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Broken);
        EXPECT_FALSE(fs::exists(folder / "nothing.bin"));
        EXPECT_EQ(fs::exists(folder), c.folderExists);
        EXPECT_EQ(inbox.Texts(kit::kAlertRequest).size(), 1u);
    }
}

TEST_F(DownloadJobTest, HostileNamesLandInsideTheDownloadFolder)
{
    // A name as the server might give it and the single path component it must become. Separators
    // and zero bytes turn into underscores, while dots inside a longer name stay. A bare ".." is
    // replaced entirely, since it would name the parent folder. A leading slash matters because
    // joining an absolute path to a folder with fs::path discards the folder. The name is a
    // std::string so that the embedded zero byte survives.
    struct Case {
        std::string name;
        const char* written;
    };
    const Case cases[] = {
        {"../../x", ".._.._x"},
        {"..", "__"},
        {"/abs/y", "_abs_y"},
        {std::string("nul\0z", 5), "nul_z"},
    };
    // Two levels deep on purpose: "../../x" taken literally from here would land at m_dir / "x",
    // still inside the temporary folder, where the checks at the end can find it.
    const fs::path folder = m_dir / "one" / "two";
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TransferInbox inbox;
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("data")).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob::Params p = Params(server, c.name, 4);
        p.folder = folder;
        DownloadJob job(p, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Done);
        EXPECT_EQ(job.LocalPath(), folder / c.written);
        EXPECT_EQ(test::ReadFile(folder / c.written), "data");
        EXPECT_EQ(inbox.Texts(hl::MSG_TRANSFER_RESET), std::vector<std::string>{c.written});
    }
    // Nothing outside the folder: its only entries are the four files.
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    // The temporary folder itself may hold one entry, "one". A second entry would mean that some
    // name climbed out of the download folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST_F(DownloadJobTest, InfoForksOfAnyLengthAreSkipped)
{
    // The data is compared whole, so skipping one byte too many or too few of the info fork would
    // shift it and show up at once.
    const std::string data = test::Pattern(3000);
    // 16,384 + 16 fills the buffer exactly; one more goes the long way.
    for (uint32_t infoLength : {0u, 16384u, 16385u, 40000u}) {
        SCOPED_TRACE(infoLength);
        TransferInbox inbox;
        FakeTransferServer::ObjectSpec spec;
        spec.infoLength = infoLength;
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObject(data, spec)).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob job(Params(server, "long-info", 3000), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Done);
        EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "long-info"), data);
        // Without a resume offset a job continues after a file it finds, so leaving this one would
        // make the next round end at 6000 bytes instead of 3000.
        fs::remove(m_dir / "Downloads" / "long-info");
    }
}

TEST_F(DownloadJobTest, RefusesObjectsItCannotRead)
{
    // Each spec spoils one marker and leaves the rest at their defaults, so a refusal can be
    // traced to that one check. The job must refuse before it touches the disk, hence no Downloads
    // folder afterwards.
    struct Case {
        const char* what;
        FakeTransferServer::ObjectSpec spec;
    };
    FakeTransferServer::ObjectSpec notObject, dataFirst, resourceSecond;
    notObject.magic = "FILX";
    dataFirst.firstFork = "DATA";
    resourceSecond.secondFork = "MACR";
    const Case cases[] = {
        {"not a file object", notObject},
        {"first fork not INFO", dataFirst},
        {"second fork not DATA", resourceSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("data", c.spec)).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob job(Params(server, "refused", 4), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Failed);
        ASSERT_EQ(inbox.Texts(kit::kAlertRequest).size(), 1u);
        EXPECT_NE(inbox.Texts(kit::kAlertRequest)[0].find("cannot read"), std::string::npos);
        EXPECT_FALSE(fs::exists(m_dir / "Downloads"));
        EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    }
}

TEST_F(DownloadJobTest, ProgressTextsAsTheDataArrives)
{
    FakeTransferServer server;
    const std::string data = test::Pattern(4096);
    // The pieces are 512, 1536 and 2048 bytes, bringing the total to 512, 2048 and 4096. The
    // server stops at each Gate() until the test opens it, which keeps the pieces from arriving as
    // one and merging their progress messages.
    server.ReceiveRequest()
        .Send(FakeTransferServer::DownloadObjectHead(4096) + data.substr(0, 512))
        .Gate()
        .Send(data.substr(512, 1536))
        .Gate()
        .Send(data.substr(2048))
        .Hold();
    ASSERT_TRUE(server.Start());

    DownloadJob job(Params(server, "progress", 4096), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    // Each piece is let through once the one before it has been taken in.
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE, 10s, 1));
    server.OpenGate();
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE, 10s, 2));
    server.OpenGate();
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));

    // All within the first second or two, which both count as one.
    const auto texts = m_inbox.Texts(hl::MSG_TRANSFER_STATUS);
    // Three opening texts and one for each piece. The percentage is cut, not rounded: 512 of 4096
    // is 12.5 and reads 12%.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[3], "12% 512Bytes");
    EXPECT_EQ(texts[4], "50% 2KB");
    EXPECT_EQ(texts[5], "100% 4KB");
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "progress"), data);
}

TEST_F(DownloadJobTest, PercentCountsAgainstTheLargerOfSizeAndDataFork)
{
    FakeTransferServer server;
    const std::string data = test::Pattern(2048);
    server.ReceiveRequest()
        .Send(FakeTransferServer::DownloadObjectHead(2048) + data.substr(0, 1024))
        .Gate()
        .Send(data.substr(1024))
        .Hold();
    ASSERT_TRUE(server.Start());

    // A server that announces less than it sends must not drive the count past 100 or wrap.
    DownloadJob job(Params(server, "small-size", 100), m_inbox.Targets());
    // The job is told 100 bytes but the fork holds 2048. Half the data must read 1024 / 2048 =
    // 50%; measured against the announced size it would be 1024%.
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE));
    server.OpenGate();
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    const auto texts = m_inbox.Texts(hl::MSG_TRANSFER_STATUS);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], "50% 1KB");
    EXPECT_EQ(texts[4], "100% 2KB");
    EXPECT_EQ(m_inbox.Of(hl::MSG_TRANSFER_MAXIMUM)[0].GetInt64("max_value"), 2048);
}

TEST_F(DownloadJobTest, CancelEndsAtOnceWhileTheServerIsSilent)
{
    // The two places where a job can be stuck on a silent server: waiting for the object to begin,
    // and in the middle of the data. The value of written also decides how the loop below knows
    // the job has got that far.
    struct Case {
        const char* what;
        std::string sent;
        size_t written;
    };
    const std::string data = test::Pattern(300);
    const Case cases[] = {
        {"before the object", "", 0},
        {"in the data", FakeTransferServer::DownloadObjectHead(1000) + data, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferInbox inbox;
        FakeTransferServer server;
        server.ReceiveRequest().Send(c.sent).Hold();
        ASSERT_TRUE(server.Start());
        DownloadJob job(Params(server, "cancelled", 1000), inbox.Targets());
        ASSERT_TRUE(job.Start());
        if (c.written > 0) {
            ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE));
        } else {
            // Before the object starts there is no progress message to wait for, so the arrival of
            // the 16 request bytes marks the moment. The loop gives up after 500 rounds of 10 ms,
            // about five seconds, and the ASSERT behind it then fails.
            for (int i = 0; i < 500 && server.Received().size() < 16; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            ASSERT_EQ(server.Received(), kRequest);
        }

        const auto before = std::chrono::steady_clock::now();
        job.Cancel();
        EXPECT_LT(std::chrono::steady_clock::now() - before, kAtOnce);
        // Checked directly after Cancel() with no wait in between: called from another thread,
        // Cancel() returns when the job has ended, not merely when it has been asked to.
        EXPECT_TRUE(job.HasEnded());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(TransferResult(inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt32("result")),
                  TransferResult::Cancelled);
        EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
        EXPECT_FALSE(inbox.Has(kit::kAlertRequest));
        // What arrived waits under the partial name for a resume, never under the file's own.
        EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "cancelled"));
        if (c.written > 0) {
            EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "cancelled.hpf"), data);
        }
        // The server's script has to finish before PeerClosed() is asked. Together the two show
        // that a cancelled job closes its connection and does not leave it hanging.
        EXPECT_TRUE(server.WaitUntilDone());
        EXPECT_TRUE(server.PeerClosed());
    }
}

// A clock that moves by a fixed step each time it is read (0: it stands still).
class SteppingClock : public EngineClock {
public:
    explicit SteppingClock(int64_t stepMs) : m_step(stepMs) {}
    // Goes through NowMilliseconds(), so asking for seconds moves the clock on as well.
    int64_t NowSeconds() const override { return NowMilliseconds() / 1000; }
    // fetch_add returns the value from before the addition, so the step is added again to give the
    // new time. With a step of 7 the first reading is 5000007, the same value Peek() then shows.
    int64_t NowMilliseconds() const override { return m_now.fetch_add(m_step) + m_step; }
    // Reads the time without moving it, so that noting the time of a post does not itself change
    // the spacing being measured.
    int64_t Peek() const { return m_now.load(); }

private:
    const int64_t m_step;
    // Mutable because the reading methods are const yet advance the time; atomic because the job's
    // thread and the receiver of its messages may both use the clock.
    mutable std::atomic<int64_t> m_now{5000000};
};

// The row notes the clock at each 'MUPP' it is handed.
struct ClockedRow : kit::MessageTarget {
    bool Deliver(kit::Message message) override
    {
        if (message.what == hl::MSG_TRANSFER_ADVANCE) {
            // Deliver() can run on a thread other than the test's, so both sides take the lock
            // before touching posts.
            std::lock_guard<std::mutex> guard(lock);
            posts.push_back({clock->Peek(), message.GetInt32("data"), message.GetInt64("done")});
        }
        return true;
    }
    // One progress message: the clock in milliseconds, the bytes added since the previous message,
    // and the running total.
    struct Post {
        int64_t at;
        int64_t data;
        int64_t done;
    };
    // Has to be set before the job starts, since Deliver() uses it without a check. It is the same
    // object the job reads as its own clock, so both see one time.
    std::shared_ptr<SteppingClock> clock;
    std::mutex lock;
    std::vector<Post> posts;
};

TEST_F(DownloadJobTest, ProgressOfALargeFileIsPostedAtMostTenTimesASecond)
{
    // 24 MiB, or 25,165,824 bytes, which needs a great many reads. Without pacing that would mean
    // far more posts than the checks below allow.
    constexpr uint32_t kSize = 24u << 20;
    const std::string data = test::Pattern(kSize, 3);
    for (const int64_t step : {0, 7}) {
        SCOPED_TRACE(step);
        TransferInbox inbox;
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(kSize) + data).Hold();
        ASSERT_TRUE(server.Start());
        auto row = std::make_shared<ClockedRow>();
        row->clock = std::make_shared<SteppingClock>(step);
        hl::TransferTargets targets = inbox.Targets();
        // Only the row is replaced. The end message still reaches the inbox, which is what the
        // wait below relies on.
        targets.row = kit::Messenger(row);
        // Each step gets a file name of its own; under a shared name the second job would find the
        // first one's file and continue after it.
        DownloadJob::Params p = Params(server, "large" + std::to_string(step), kSize);
        p.clock = row->clock;
        DownloadJob job(p, targets);
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED, 20s));
        EXPECT_EQ(job.Result(), TransferResult::Done);

        std::lock_guard<std::mutex> guard(row->lock);
        const auto& posts = row->posts;
        ASSERT_GE(posts.size(), 2u);  // the first bytes and the last
        // A clock that stands still allows no post between those two.
        if (step == 0) {
            EXPECT_EQ(posts.size(), 2u);
        }
        // Bytes held back between posts must be carried into the next one. The sum of the data
        // fields therefore has to match the running total at every post and the full size at the
        // end; a dropped post would leave a gap.
        int64_t sum = 0;
        for (size_t i = 0; i < posts.size(); ++i) {
            sum += posts[i].data;
            EXPECT_EQ(posts[i].done, sum);
            // The first post has no predecessor, and the last is exempt because it reports the end
            // of the data whenever that comes. The posts in between must keep the full interval.
            if (i > 0 && i + 1 < posts.size()) {
                EXPECT_GE(posts[i].at - posts[i - 1].at, hl::ProgressPacer::kIntervalMs) << i;
            }
        }
        EXPECT_EQ(sum, int64_t(kSize));
        EXPECT_EQ(posts.back().done, int64_t(kSize));
        EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / ("large" + std::to_string(step))), data);
    }
}

TEST_F(DownloadJobTest, CancelInTheMiddleOfALargeFileEndsItPromptly)
{
    constexpr uint32_t kSize = 64u << 20;
    FakeTransferServer server;
    // A quarter of the file, then the rest keeps coming: the job is busy reading.
    const std::string part = test::Pattern(kSize / 4, 9);
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(kSize) + part);
    // Three quarters, 48 of 64 MiB, are sent and then the server holds. The job cannot reach the
    // end by itself, so Done is ruled out however late the cancel comes.
    server.Send(part).Send(part).Hold();
    ASSERT_TRUE(server.Start());
    DownloadJob job(Params(server, "huge", kSize), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ADVANCE));

    const auto before = std::chrono::steady_clock::now();
    job.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - before, kAtOnce);
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Cancelled);
    EXPECT_FALSE(Sounded());
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(DownloadJobTest, DestroyingARunningJobStopsItQuietly)
{
    FakeTransferServer server;
    server.ReceiveRequest().Hold();
    ASSERT_TRUE(server.Start());
    // Held by pointer so that the destructor can be run and timed at a chosen moment, while the
    // server is still silent.
    auto job = std::make_unique<DownloadJob>(Params(server, "gone", 10), m_inbox.Targets());
    ASSERT_TRUE(job->Start());
    EXPECT_FALSE(job->Start());  // a job runs once
    const auto before = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, kAtOnce);
    // Unlike Cancel(), which still posts an end message, destruction posts none: whoever drops the
    // job does not hear from it again.
    EXPECT_FALSE(m_inbox.Has(hl::MSG_TRANSFER_ENDED));
    EXPECT_FALSE(m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));

    // A cancel before the start is remembered, so the later Start() refuses and no thread is
    // launched.
    DownloadJob never(Params(server, "never", 10), m_inbox.Targets());
    never.Cancel();
    EXPECT_FALSE(never.Start());
}

// A row whose handler runs on the job's own thread and cancels from there.
struct CancellingTarget : kit::MessageTarget {
    bool Deliver(kit::Message message) override
    {
        // Cancel() is called from inside a delivery on the job's thread. Waiting for the job to
        // end there would mean the thread waiting for itself, so Cancel() has to return and let
        // the job stop afterwards.
        if (message.what == hl::MSG_TRANSFER_ADVANCE && job) job->Cancel();
        return true;
    }
    // Not owned. Null means that no job is attached and messages are just accepted.
    DownloadJob* job = nullptr;
};

TEST_F(DownloadJobTest, CancelFromTheJobsOwnThreadDoesNotWaitForItself)
{
    FakeTransferServer server;
    // Three of 1000 bytes, then silence: enough for one progress message, which triggers the
    // cancel, and too little for the job to finish.
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(1000) + "abc").Hold();
    ASSERT_TRUE(server.Start());
    auto row = std::make_shared<CancellingTarget>();
    hl::TransferTargets targets = m_inbox.Targets();
    targets.row = kit::Messenger(row);
    DownloadJob job(Params(server, "self", 1000), targets);
    // Attached before Start(), so the first progress message already finds the job.
    row->job = &job;
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED, 2s));
    EXPECT_EQ(job.Result(), TransferResult::Cancelled);
    EXPECT_FALSE(Sounded());
    // The row was declared first and outlives the job, so the pointer is cleared before the job is
    // destroyed.
    row->job = nullptr;
}

TEST_F(DownloadJobTest, BrokenConnectionKeepsThePartAndSaysHowMuchArrived)
{
    FakeTransferServer server;
    const std::string data = test::Pattern(300);
    // The script ends after the send: the connection closes 700 bytes early.
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(1000) + data);
    ASSERT_TRUE(server.Start());

    DownloadJob job(Params(server, "broken", 1000), m_inbox.Targets());
    const kit::Message ended = RunToEnd(job);
    EXPECT_EQ(ResultOf(ended), TransferResult::Broken);
    // The message reports what arrived against what was due, 300 of 1000, and the alert text must
    // give the same two numbers.
    EXPECT_EQ(ended.GetInt64("bytes"), 300);
    EXPECT_EQ(ended.GetInt64("total"), 1000);
    EXPECT_FALSE(Sounded());
    const auto alerts = m_inbox.Of(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(kit::AlertOf(alerts[0]).title, "Error");
    EXPECT_NE(kit::AlertOf(alerts[0]).text.find("300 of 1000 bytes"), std::string::npos)
        << kit::AlertOf(alerts[0]).text;
    EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "broken"));
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "broken.hpf"), data);
    EXPECT_NE(kit::AlertOf(alerts[0]).text.find("partial"), std::string::npos);
}

TEST_F(DownloadJobTest, SilenceEndsTheTransferWithoutAlertOrSound)
{
    FakeTransferServer server;
    const std::string data = test::Pattern(300);
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(1000) + data).Hold();
    ASSERT_TRUE(server.Start());

    DownloadJob::Params p = Params(server, "silent", 1000);
    // Replaces the long default so the limit is reached quickly. The connection stays open here,
    // which sets Silent apart from Broken: the part is kept in both cases, but silence brings no
    // alert.
    p.silenceLimit = 300ms;
    DownloadJob job(p, m_inbox.Targets());
    EXPECT_EQ(ResultOf(RunToEnd(job)), TransferResult::Silent);
    EXPECT_FALSE(Sounded());
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "silent"));
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "silent.hpf"), data);
}

TEST_F(DownloadJobTest, FailuresBeforeTheDataAreAlerted)
{
    // Nobody listens on the transfer port.
    uint16_t freePort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The inner block ends the
        // listener's life before the job runs, so a connection to that port is refused.
        kit::NetListener probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
        freePort = probe.Port();
    }
    {
        // Not started; it is here because Params() asks for a server, and the port it supplies is
        // overwritten below.
        FakeTransferServer unused;
        DownloadJob::Params p = Params(unused, "x", 1);
        // The job connects to the port after the one it is given. With a free port of 40001 it
        // gets 40000 and dials 40001.
        p.port = uint16_t(freePort - 1);
        TransferInbox inbox;
        DownloadJob job(p, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Failed);
        const auto alerts = inbox.Texts(kit::kAlertRequest);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(alerts[0].starts_with("Could not connect to server...\n")) << alerts[0];
        EXPECT_NE(alerts[0].find(" Type: " + std::to_string(ECONNREFUSED)), std::string::npos)
            << alerts[0];
    }
    {
        // The server hangs up after the request.
        FakeTransferServer server;
        // Twenty bytes of the object's start and then the end of the connection. No data fork was
        // reached, so this counts as Failed with a fixed text, not as Broken with byte counts.
        server.ReceiveRequest().Send(FakeTransferServer::ObjectStart().substr(0, 20));
        ASSERT_TRUE(server.Start());
        TransferInbox inbox;
        DownloadJob job(Params(server, "x", 1), inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), TransferResult::Failed);
        EXPECT_EQ(inbox.Texts(kit::kAlertRequest),
                  std::vector<std::string>{"Could not receive download information"});
        EXPECT_FALSE(inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    }
}

// The firewall is played by the fake server: it answers the SOCKS5 steps and then, on the same
// connection, serves the transfer.
class DownloadSocks5Test : public DownloadJobTest {
protected:
    // The proxy settings are laid over the defaults, so MakeDefault() comes first. The firewall
    // port is not set here; each test fills it in after starting its own server.
    void SetUp() override
    {
        m_settings = std::make_unique<HSetting>("Kobaltrine-Prefs", "", m_dir.Path());
        m_settings->MakeDefault();
        m_settings->SetData("sock5", true);
        m_settings->SetData("firewall", "127.0.0.1");
    }
    // The job gets a plain pointer to this object, so it must outlive the job. As a member of the
    // derived class it is destroyed before the folder it was given.
    std::unique_ptr<HSetting> m_settings;
};

TEST_F(DownloadSocks5Test, ConnectsThroughTheFirewallToPortPlusOne)
{
    FakeTransferServer firewall;
    // The SOCKS5 exchange: a 3-byte greeting offering one method, the reply that picks "no
    // authentication", a 10-byte connect request for an IPv4 target and a 10-byte success reply.
    // The replies contain zero bytes, so their lengths are given explicitly.
    firewall.Receive(3)
        .Send(std::string("\x05\x00", 2))
        .Receive(10)
        .Send(std::string("\x05\x00\x00\x01\0\0\0\0\0\0", 10))
        .ReceiveRequest()
        .Send(FakeTransferServer::DownloadObject("via firewall"))
        .Hold();
    ASSERT_TRUE(firewall.Start());
    // The firewall is dialled at exactly this port. The extra one is added to the target's port in
    // the connect request instead.
    m_settings->SetData("firewall_port", int32_t(firewall.TransferPort()));

    DownloadJob::Params p = Params(firewall, "socks", 12);
    p.address = "10.0.0.5";
    p.port = 5500;
    p.settings = m_settings.get();
    DownloadJob job(p, m_inbox.Targets());
    EXPECT_EQ(ResultOf(RunToEnd(job)), TransferResult::Done);
    // The target port goes out high byte first: 0x157D is 5501, one more than the 5500 in p.port.
    // The ordinary transfer request follows unchanged on the same connection.
    EXPECT_EQ(firewall.Received(), std::string("\x05\x01\x00", 3) +
                                       std::string("\x05\x01\x00\x01\x0A\x00\x00\x05\x15\x7D", 10) +
                                       kRequest);
    EXPECT_EQ(test::ReadFile(m_dir / "Downloads" / "socks"), "via firewall");
}

TEST_F(DownloadSocks5Test, RefusedLoginShowsBothAlerts)
{
    FakeTransferServer firewall;
    // The reply 05 02 picks the user name and password method. The login is then 5 bytes: a
    // version, a length and "u", a length and "p". In the answer 01 01 the second byte is the
    // status, and anything but zero is a refusal.
    firewall.Receive(3).Send("\x05\x02").Receive(5).Send("\x01\x01").Hold();
    ASSERT_TRUE(firewall.Start());
    m_settings->SetData("firewall_port", int32_t(firewall.TransferPort()));
    m_settings->SetData("auth", true);
    m_settings->SetData("firewall_user", "u");
    m_settings->SetData("firewall_password", "p");

    DownloadJob::Params p = Params(firewall, "socks", 12);
    p.settings = m_settings.get();
    DownloadJob job(p, m_inbox.Targets());
    EXPECT_EQ(ResultOf(RunToEnd(job)), TransferResult::Failed);
    // 3 bytes of greeting and 5 of login make 8. Neither a connect request nor the transfer
    // request may follow a refused login.
    EXPECT_EQ(firewall.Received(), std::string("\x05\x01\x02\x01\x01u\x01p", 8));
    const auto alerts = m_inbox.Of(kit::kAlertRequest);
    // The order matters: first the reason from the SOCKS5 step, then the job's own general message
    // that the connection failed.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(kit::AlertOf(alerts[0]).title, "SOCKS5 Error");
    EXPECT_EQ(kit::AlertOf(alerts[0]).text, "Firewall authentication FAILED.");
    EXPECT_EQ(kit::AlertOf(alerts[1]).text, "Could not connect with SOCKS5");
    EXPECT_EQ(int32_t(kit::AlertOf(alerts[1]).kind), int32_t(kit::AlertKind::Info));
    EXPECT_FALSE(Sounded());
}

}  // namespace

// Follows one file through a break and its resume. The first job stores 400 of 1000 bytes under
// the partial name and leaves the finished old copy alone; HeldFor() then reports the partial
// file's 400 bytes, not the old copy's 12. The second job adds 600, and the whole replaces the old
// copy. With the partial file gone, HeldFor() reports the finished file's 1000.
TEST_F(DownloadJobTest, ABrokenDownloadWaitsUnderThePartialNameAndItsResumeEndsWhole)
{
    const std::string whole = test::Pattern(1000, 5);
    const fs::path folder = m_dir / "Downloads";
    fs::create_directories(folder);
    // A file of the name is there already: a replace must not lose it before the new is whole.
    test::WriteFile(folder / "song.mp3", "the old copy");
    {
        FakeTransferServer server;
        server.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(1000) +
                                     whole.substr(0, 400));
        ASSERT_TRUE(server.Start());
        DownloadJob::Params p = Params(server, "song.mp3", 1000);
        // An explicit zero differs from no offset. With none, the job would continue after the 12
        // bytes of the old copy; zero makes it begin a new partial file.
        p.resumeOffset = 0u;  // start over
        DownloadJob job(p, m_inbox.Targets());
        EXPECT_EQ(ResultOf(RunToEnd(job)), TransferResult::Broken);
        EXPECT_EQ(job.PartialPath(), folder / "song.mp3.hpf");
    }
    EXPECT_EQ(test::ReadFile(folder / "song.mp3"), "the old copy");
    EXPECT_EQ(test::ReadFile(folder / "song.mp3.hpf"), whole.substr(0, 400));
    // The resume measures the partial file and asks from there.
    ASSERT_EQ(hl::DownloadFileName::HeldFor(folder / "song.mp3"), 400u);

    TransferInbox inbox;
    FakeTransferServer server;
    server.ReceiveRequest()
        .Send(FakeTransferServer::DownloadObjectHead(600) + whole.substr(400))
        .Hold();
    ASSERT_TRUE(server.Start());
    DownloadJob::Params p = Params(server, "song.mp3", 0);
    // The transfer size covers what is still to come, the head and 600 bytes, while listedSize is
    // the whole file: 400 + 600 = 1000.
    p.size = FakeTransferServer::DownloadObjectHead(0).size() + 600;
    p.resumeOffset = 400u;
    p.listedSize = 1000;
    DownloadJob job(p, inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(job.Result(), TransferResult::Done);
    EXPECT_EQ(test::ReadFile(folder / "song.mp3"), whole);
    EXPECT_FALSE(fs::exists(folder / "song.mp3.hpf"));
    EXPECT_TRUE(inbox.Texts(kit::kAlertRequest).empty());
    EXPECT_EQ(hl::DownloadFileName::HeldFor(folder / "song.mp3"), 1000u);
}
