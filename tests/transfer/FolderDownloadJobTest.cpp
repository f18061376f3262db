#include "transfer/FolderDownloadJob.h"

#include "FakeTransferServer.h"
#include "TempDir.h"
#include "TransferInbox.h"
#include "kit/AlertRequest.h"
#include "transfer/DownloadFileName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using hl::FolderDownloadJob;
using hl::TransferResult;
using test::FakeTransferServer;
using test::TempDir;
using test::TransferInbox;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRef = 0x01020304;
// "HTXF", ref, length 0, type 1, zero, and the first "next file".
const std::string kRequest("HTXF\x01\x02\x03\x04\0\0\0\0\0\x01\0\0\0\x03", 18);
const std::string kSend("\0\x01", 2);
const std::string kNext("\0\x03", 2);

// The item header as a server sends it: size, type, level count, then the levels.
std::string Header(bool folder, const std::vector<std::string>& levels)
{
    std::string body =
        FakeTransferServer::U16(folder ? 1 : 0) + FakeTransferServer::U16(uint16_t(levels.size()));
    for (const std::string& level : levels)
        body += std::string(2, '\0') + char(level.size()) + level;
    return FakeTransferServer::U16(uint16_t(body.size())) + body;
}

// What a server sends after "send" or "resume": the object's size, then the object.
std::string FileReply(const std::string& data)
{
    const std::string object = FakeTransferServer::DownloadObject(data);
    return FakeTransferServer::U32(uint32_t(object.size())) + object;
}

// The resume action for `offset` with its 74-byte record.
std::string Resume(uint32_t offset)
{
    std::string record = "RFLT" + FakeTransferServer::U16(1) + std::string(34, '\0') +
                         FakeTransferServer::U16(2) + "DATA" + FakeTransferServer::U32(offset) +
                         std::string(8, '\0') + "MACR" + std::string(12, '\0');
    return std::string("\0\x02", 2) + FakeTransferServer::U16(uint16_t(record.size())) + record;
}

// One item of a scripted folder: what the server sends, what the client must answer.
struct Item {
    bool folder = false;
    std::vector<std::string> levels;
    std::string answer;  // the client's action (kNext for a folder or a skip)
    std::string data;    // for a file that is sent
};

void Script(FakeTransferServer& server, const std::vector<Item>& items)
{
    server.Receive(kRequest.size());
    for (const Item& item : items) {
        server.Send(Header(item.folder, item.levels)).Receive(item.answer.size());
        if (item.answer != kNext) server.Send(FileReply(item.data)).Receive(kNext.size());
    }
    server.Hold();
}

std::string Expected(const std::vector<Item>& items)
{
    std::string out = kRequest;
    for (const Item& item : items) out += item.answer + (item.answer != kNext ? kNext : "");
    return out;
}

class FolderDownloadJobTest : public testing::Test {
protected:
    FolderDownloadJob::Params Params(const FakeTransferServer& server, uint32_t items)
    {
        FolderDownloadJob::Params p;
        p.address = "127.0.0.1";
        p.port = server.ControlPort();
        p.ref = kRef;
        p.task = 7;
        p.itemCount = items;
        p.size = 4096;
        p.folder = Root();
        return p;
    }
    fs::path Root() const { return m_dir / "Folder"; }

    TransferResult RunToEnd(FolderDownloadJob& job)
    {
        EXPECT_TRUE(job.Start());
        EXPECT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED)) << "the job did not end";
        const auto ended = m_inbox.Of(hl::MSG_TRANSFER_ENDED);
        return ended.empty() ? TransferResult(-1) : TransferResult(ended[0].GetInt32("result"));
    }

    kit::Message LastProgress() const
    {
        const auto all = m_inbox.Of(hl::MSG_FOLDER_PROGRESS);
        return all.empty() ? kit::Message() : all.back();
    }

    TempDir m_dir;
    TransferInbox m_inbox;
};

TEST_F(FolderDownloadJobTest, TreeThreeLevelsDeepWithResumeSkipAndAnEmptyFolder)
{
    fs::create_directories(Root());
    test::WriteFile(Root() / "part.txt.hpf", "Hello, ");
    test::WriteFile(Root() / "whole.txt", "already here");
    const std::string deep = test::Pattern(3000);
    const std::vector<Item> items = {
        {true, {"a"}, kNext, ""},
        {false, {"a", "one.txt"}, kSend, "one"},
        {true, {"a", "b"}, kNext, ""},
        {true, {"a", "b", "c"}, kNext, ""},
        {false, {"a", "b", "c", "deep.bin"}, kSend, deep},
        {false, {"a", "b", "c", "empty.txt"}, kSend, ""},
        {true, {"empty"}, kNext, ""},
        {false, {"part.txt"}, Resume(7), "world!"},
        {false, {"whole.txt"}, kNext, ""},
    };
    FakeTransferServer server;
    Script(server, items);
    ASSERT_TRUE(server.Start());

    FolderDownloadJob job(Params(server, uint32_t(items.size())), m_inbox.Targets());
    EXPECT_EQ(RunToEnd(job), TransferResult::Done);

    // The last answer may still be on its way when the job has ended.
    ASSERT_TRUE(server.WaitUntilDone());
    EXPECT_EQ(server.Received(), Expected(items));
    EXPECT_EQ(test::ReadFile(Root() / "a" / "one.txt"), "one");
    EXPECT_EQ(test::ReadFile(Root() / "a" / "b" / "c" / "deep.bin"), deep);
    EXPECT_TRUE(fs::is_regular_file(Root() / "a" / "b" / "c" / "empty.txt"));
    EXPECT_TRUE(fs::is_directory(Root() / "empty"));
    EXPECT_TRUE(fs::is_empty(Root() / "empty"));
    EXPECT_EQ(test::ReadFile(Root() / "part.txt"), "Hello, world!");
    EXPECT_FALSE(fs::exists(Root() / "part.txt.hpf"));
    EXPECT_EQ(test::ReadFile(Root() / "whole.txt"), "already here");
    EXPECT_TRUE(m_inbox.Texts(kit::kAlertRequest).empty());
    EXPECT_TRUE(m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));

    const kit::Message last = LastProgress();
    EXPECT_EQ(last.GetInt32("items_done"), 9);
    EXPECT_EQ(last.GetInt32("items_total"), 9);
    EXPECT_EQ(last.GetInt32("skipped"), 1);
    EXPECT_GT(last.GetInt64("bytes_done"), int64_t(deep.size()));
}

TEST_F(FolderDownloadJobTest, AResumedItemSentWholeFromItsFirstByteIsWrittenWholeAndTheNextFollows)
{
    // mobius answers a resume with the whole file (its fork header says so) while its size
    // word counts only the rest; the bytes after the rest are not the next item's header.
    fs::create_directories(Root());
    const std::string big = test::Pattern(5000);
    test::WriteFile(Root() / "big.bin.hpf", big.substr(0, 1200) + "xx");  // a stale tail
    const std::string object = FakeTransferServer::DownloadObject(big);
    FakeTransferServer server;
    server.Receive(kRequest.size())
        .Send(Header(false, {"big.bin"}))
        .Receive(Resume(1202).size())
        .Send(FakeTransferServer::U32(uint32_t(object.size() - 1202)) + object)
        .Receive(kNext.size())
        .Send(Header(false, {"after.txt"}))
        .Receive(kSend.size())
        .Send(FileReply("next one"))
        .Receive(kNext.size())
        .Hold();
    ASSERT_TRUE(server.Start());
    FolderDownloadJob job(Params(server, 2), m_inbox.Targets());
    EXPECT_EQ(RunToEnd(job), TransferResult::Done)
        << testing::PrintToString(m_inbox.Texts(kit::kAlertRequest));
    EXPECT_TRUE(test::ReadFile(Root() / "big.bin") == big);
    EXPECT_EQ(test::ReadFile(Root() / "after.txt"), "next one");
    // What the transfer says it moved is the files' data, not the headers around it.
    EXPECT_EQ(m_inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt64("bytes"),
              int64_t(big.size() + std::string("next one").size()));
}

// A file is named once synced, while the next items come: an item of the same name, or one
// below it, meets the named file as it would have had every file been finished in line.
TEST_F(FolderDownloadJobTest, ItemsThatMeetAFileJustReceivedFindItWhole)
{
    const std::vector<Item> items = {
        {false, {"x"}, kSend, "first"}, {false, {"x"}, kNext, ""},
        {true, {"x"}, kNext, ""},       {false, {"x", "below"}, kNext, ""},
        {false, {"y"}, kSend, "after"},
    };
    FakeTransferServer server;
    Script(server, items);
    ASSERT_TRUE(server.Start());

    FolderDownloadJob job(Params(server, uint32_t(items.size())), m_inbox.Targets());
    EXPECT_EQ(RunToEnd(job), TransferResult::Done);
    ASSERT_TRUE(server.WaitUntilDone());
    EXPECT_EQ(server.Received(), Expected(items));
    EXPECT_EQ(test::ReadFile(Root() / "x"), "first");
    EXPECT_EQ(test::ReadFile(Root() / "y"), "after");
    EXPECT_FALSE(fs::exists(Root() / "x.hpf"));
    const auto alerts = m_inbox.Texts(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("2 of 5 items were not written"), std::string::npos) << alerts[0];
    EXPECT_EQ(LastProgress().GetInt32("skipped"), 3);
}

TEST_F(FolderDownloadJobTest, HostileItemNamesStayInsideTheFolder)
{
    fs::create_directories(Root());
    fs::create_directory(m_dir / "outside");
    fs::create_directory_symlink(m_dir / "outside", Root() / "link");
    test::WriteFile(Root() / "plain", "a file where a folder would go");
    struct Case {
        std::vector<std::string> levels;
        fs::path lands;  // below Root(); empty: nowhere
    };
    const std::vector<Case> cases = {
        {{"../x"}, ".._x"},
        {{"/etc/x"}, "_etc_x"},
        {{"a/b"}, "a_b"},
        {{"..", "x"}, fs::path("__") / "x"},
        {{"", "etc", "y"}, fs::path("_") / "etc" / "y"},
        {{"sub", "."}, fs::path("sub") / "_"},
        {{"link", "x"}, {}},
        {{"plain", "x"}, {}},
    };
    std::vector<Item> items;
    for (const Case& c : cases) {
        items.push_back({false, c.levels, c.lands.empty() ? kNext : kSend, "x"});
    }
    FakeTransferServer server;
    Script(server, items);
    ASSERT_TRUE(server.Start());

    FolderDownloadJob job(Params(server, uint32_t(items.size())), m_inbox.Targets());
    EXPECT_EQ(RunToEnd(job), TransferResult::Done);

    // The last answer may still be on its way when the job has ended.
    ASSERT_TRUE(server.WaitUntilDone());
    EXPECT_EQ(server.Received(), Expected(items));
    for (const Case& c : cases) {
        if (!c.lands.empty()) {
            EXPECT_EQ(test::ReadFile(Root() / c.lands), "x") << c.lands;
        }
    }
    EXPECT_TRUE(fs::is_empty(m_dir / "outside"));
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    EXPECT_FALSE(fs::exists(m_dir / "a_b"));
    const auto alerts = m_inbox.Texts(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("2 of 8 items were not written"), std::string::npos) << alerts[0];
    EXPECT_EQ(LastProgress().GetInt32("skipped"), 2);
    EXPECT_EQ(test::ReadFile(Root() / "plain"), "a file where a folder would go");
}

// Names of 255 bytes are legal on the wire, but with the suffix of a file in progress too long
// for the file system: they are shortened, the same way in a second run, which finds them.
TEST_F(FolderDownloadJobTest, NamesTooLongForTheFileSystemAreShortenedTheSameWayEveryTime)
{
    const std::string longFile = std::string(251, 'n') + ".txt";
    const std::string sibling = std::string(251, 'n') + ".txu";
    const std::string longFolder(255, 'd');
    const auto items = [&](bool again) {
        const std::string send = again ? kNext : kSend;
        return std::vector<Item>{
            {false, {longFile}, send, "one"},      {false, {sibling}, send, "two"},
            {true, {longFolder}, kNext, ""},       {false, {longFolder, longFile}, send, "three"},
            {false, {"after.txt"}, send, "after"},
        };
    };
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "again" : "first");
        m_inbox.Clear();
        FakeTransferServer server;
        Script(server, items(again));
        ASSERT_TRUE(server.Start());
        FolderDownloadJob job(Params(server, 5), m_inbox.Targets());
        EXPECT_EQ(RunToEnd(job), TransferResult::Done);
        ASSERT_TRUE(server.WaitUntilDone());
        EXPECT_EQ(server.Received(), Expected(items(again)));
        EXPECT_TRUE(m_inbox.Texts(kit::kAlertRequest).empty());
    }
    const fs::path folder = Root() / hl::DownloadFileName::MakeSafe(longFolder);
    EXPECT_EQ(test::ReadFile(Root() / hl::DownloadFileName::MakeSafe(longFile)), "one");
    EXPECT_EQ(test::ReadFile(Root() / hl::DownloadFileName::MakeSafe(sibling)), "two");
    EXPECT_EQ(test::ReadFile(folder / hl::DownloadFileName::MakeSafe(longFile)), "three");
    EXPECT_EQ(test::ReadFile(Root() / "after.txt"), "after");
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        ++entries;
        EXPECT_LE(entry.path().filename().string().size(), hl::DownloadFileName::kMaxNameBytes);
        EXPECT_NE(entry.path().extension(), ".hpf");
    }
    EXPECT_EQ(entries, 5u);
}

TEST_F(FolderDownloadJobTest, CancelInTheMiddleKeepsWholeFilesAndThePartialOne)
{
    const std::string second = test::Pattern(5000, 3);
    const std::string object = FakeTransferServer::DownloadObject(second);
    FakeTransferServer server;
    server.Receive(kRequest.size())
        .Send(Header(false, {"first"}))
        .Receive(2)
        .Send(FileReply("1st"))
        .Receive(2)
        .Send(Header(false, {"second"}))
        .Receive(2)
        .Send(FakeTransferServer::U32(uint32_t(object.size())) +
              object.substr(0, object.size() - 3000))
        .Hold();
    ASSERT_TRUE(server.Start());

    FolderDownloadJob job(Params(server, 3), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    const fs::path partial = Root() / "second.hpf";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (fs::file_size(partial, error) != 2000 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(fs::file_size(partial, error), 2000u);
    job.Cancel();

    ASSERT_TRUE(m_inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
    EXPECT_EQ(TransferResult(m_inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt32("result")),
              TransferResult::Cancelled);
    EXPECT_EQ(test::ReadFile(Root() / "first"), "1st");
    EXPECT_EQ(test::ReadFile(partial), second.substr(0, 2000));
    EXPECT_FALSE(fs::exists(Root() / "second"));
    EXPECT_TRUE(m_inbox.Texts(kit::kAlertRequest).empty());
    EXPECT_FALSE(m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
}

TEST_F(FolderDownloadJobTest, UnreadableOrBrokenServersStopWithAnAlert)
{
    struct Case {
        const char* what;
        std::string sent;
        TransferResult result;
        const char* alert;
    };
    const std::vector<Case> cases = {
        {"no level", FakeTransferServer::U16(4) + std::string(4, '\0'), TransferResult::Failed,
         "cannot read"},
        {"cut level", FakeTransferServer::U16(6) + std::string("\0\0\0\x01\0\0", 6),
         TransferResult::Failed, "cannot read"},
        {"not a file object",
         Header(false, {"f"}) + FakeTransferServer::U32(60) + std::string(60, 'z'),
         TransferResult::Failed, "cannot read"},
        {"closed mid-file",
         Header(false, {"f"}) + FakeTransferServer::U32(500) +
             FakeTransferServer::DownloadObjectHead(300),
         TransferResult::Broken, "The connection broke after 0 of 2 items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TransferInbox inbox;
        FakeTransferServer server;
        server.Receive(kRequest.size()).Send(c.sent).Receive(2);
        ASSERT_TRUE(server.Start());
        FolderDownloadJob::Params p = Params(server, 2);
        p.folder = dir / "F";
        FolderDownloadJob job(p, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(TransferResult(inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt32("result")), c.result);
        const auto alerts = inbox.Texts(kit::kAlertRequest);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.alert), std::string::npos) << alerts[0];
        EXPECT_FALSE(fs::exists(dir / "F" / "f"));
    }
}

TEST(FolderDownloadProgressText, ItemsPercentSpeedAndTimeLeft)
{
    struct Case {
        uint32_t items, total;
        uint64_t done, bytes, seconds;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 12, 0, 1000, 0, "0/12 items 0% 0Bytes"},
        {3, 12, 500, 1000, 1, "3/12 items 50% 500Bytes 0:01 left"},
        {5, 9, 2048 * 100, 2048 * 200, 100, "5/9 items 50% 2KB 1:40 left"},
        {9, 9, 6000000000ull, 6000000000ull, 60, "9/9 items 100% 97656KB"},
        {2, 2, 0, 0, 0, "2/2 items 100% 0Bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderDownloadJob::ProgressText(c.items, c.total, c.done, c.bytes, c.seconds),
                  c.text);
    }
}

}  // namespace
