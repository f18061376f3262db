// Folder uploads against the fake server's folder upload service on loopback: the walk of the
// local tree, the item loop with the server's send, resume and skip, and cancel.

#include "transfer/FolderUploadJob.h"

#include "FakeHotlineServer.h"
#include "FakeTransferServer.h"
#include "FakeTransferService.h"
#include "TempDir.h"
#include "TransferInbox.h"
#include "engine/Records.h"
#include "kit/AlertRequest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

using hl::FolderUploadJob;
using hl::FolderUploadTree;
using hl::TransferResult;
using kobtest::FakeHotlineServer;
using kobtest::FakeTransferService;
using test::TempDir;
using test::TransferInbox;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRef = 0x0A0B0C0D;

class FolderUploadJobTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start(true)); }

    fs::path Root() const { return m_dir / "Folder"; }

    FolderUploadJob::Params Params(const FolderUploadTree& tree) const
    {
        FolderUploadJob::Params p;
        p.address = "127.0.0.1";
        p.port = m_server.Port();
        p.ref = kRef;
        p.task = 9;
        p.folder = tree.Root();
        p.entries = tree.Entries();
        for (const auto& item : tree.LeftOutItems())
            p.leftOut.push_back(item.path + ": " + item.reason);
        p.size = tree.TransferSize();
        return p;
    }

    // Serves the transfer on a thread of its own while the job runs.
    std::future<std::optional<FakeTransferService::FolderUpload>> Serve(uint32_t items)
    {
        return std::async(std::launch::async, [this, items] {
            return m_files.ServeFolderTransfer(kRef, "Folder", items);
        });
    }

    TransferResult Ended()
    {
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
    FakeHotlineServer m_server;
    FakeTransferService m_files{m_server};
    TransferInbox m_inbox;
};

TEST_F(FolderUploadJobTest, TreeThreeLevelsDeepWithResumeSkipAndAnEmptyFolder)
{
    const std::string deep = test::Pattern(300000);
    fs::create_directories(Root() / "a" / "b" / "c");
    fs::create_directories(Root() / "empty");
    test::WriteFile(Root() / "a" / "one.txt", "one");
    test::WriteFile(Root() / "a" / "b" / "c" / "deep.bin", deep);
    test::WriteFile(Root() / "a" / "b" / "c" / "empty.txt", "");
    test::WriteFile(Root() / "part.txt", "Hello, world!");
    test::WriteFile(Root() / "whole.txt", "the local copy");
    m_files.AddPartial("Folder/part.txt", "Hello, ");
    m_files.AddFile("Folder/whole.txt", "the server's copy");

    FolderUploadTree tree(Root(), 0);
    ASSERT_TRUE(tree.IsOpen());
    tree.Walk();
    auto served = Serve(uint32_t(tree.Entries().size()));
    FolderUploadJob job(Params(tree), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    EXPECT_EQ(Ended(), TransferResult::Done);
    const auto upload = served.get();
    ASSERT_TRUE(upload);

    // Each folder before what it holds, names in order.
    const std::vector<std::string> order = {"Folder/a/",
                                            "Folder/a/b/",
                                            "Folder/a/b/c/",
                                            "Folder/a/b/c/deep.bin",
                                            "Folder/a/b/c/empty.txt",
                                            "Folder/a/one.txt",
                                            "Folder/empty/",
                                            "Folder/part.txt",
                                            "Folder/whole.txt"};
    EXPECT_EQ(upload->items, order);
    EXPECT_TRUE(upload->complete);
    EXPECT_EQ(m_files.File("Folder/a/one.txt"), "one");
    EXPECT_EQ(m_files.File("Folder/a/b/c/deep.bin"), deep);
    EXPECT_EQ(m_files.File("Folder/a/b/c/empty.txt"), "");
    for (const char* folder : {"Folder/a", "Folder/a/b", "Folder/a/b/c", "Folder/empty"})
        EXPECT_EQ(m_files.Folders().count(folder), 1u) << folder;
    // Only the missing bytes went.
    EXPECT_EQ(upload->resumedAt.at("Folder/part.txt"), 7u);
    EXPECT_EQ(upload->sent.at("Folder/part.txt"), "world!");
    EXPECT_EQ(m_files.File("Folder/part.txt"), "Hello, world!");
    // The whole file was left as the server had it, and none of its bytes went.
    EXPECT_EQ(upload->skipped, std::vector<std::string>{"Folder/whole.txt"});
    EXPECT_EQ(upload->sent.count("Folder/whole.txt"), 0u);
    EXPECT_EQ(m_files.File("Folder/whole.txt"), "the server's copy");

    EXPECT_TRUE(m_inbox.Texts(kit::kAlertRequest).empty());
    EXPECT_TRUE(m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
    // What went of the files' data; the bar counts what the server held too.
    EXPECT_EQ(m_inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt64("bytes"),
              int64_t(3 + deep.size() + 6));
    const kit::Message last = LastProgress();
    EXPECT_EQ(last.GetInt32("items_done"), 9);
    EXPECT_EQ(last.GetInt32("items_total"), 9);
    EXPECT_EQ(last.GetInt32("skipped"), 1);
    EXPECT_EQ(last.GetInt64("bytes_done"), int64_t(tree.TransferSize()));
    EXPECT_EQ(last.GetInt64("bytes_total"), int64_t(tree.TransferSize()));
}

TEST_F(FolderUploadJobTest, LinksAreNeverFollowedAndSaidSo)
{
    fs::create_directories(Root() / "in");
    fs::create_directories(m_dir / "outside");
    test::WriteFile(m_dir / "outside" / "secret.txt", "not to be sent");
    test::WriteFile(m_dir / "secret.txt", "not to be sent");
    test::WriteFile(Root() / "in" / "kept.txt", "kept");
    fs::create_symlink(m_dir / "secret.txt", Root() / "file-link");
    fs::create_directory_symlink(m_dir / "outside", Root() / "in" / "folder-link");
    fs::create_symlink("kept.txt", Root() / "in" / "inner-link");

    FolderUploadTree tree(Root(), 0);
    tree.Walk();
    std::vector<std::string> leftOut;
    for (const auto& item : tree.LeftOutItems()) leftOut.push_back(item.path);
    EXPECT_EQ(leftOut, (std::vector<std::string>{"file-link", "in/folder-link", "in/inner-link"}));
    for (const auto& item : tree.LeftOutItems())
        EXPECT_EQ(item.reason, "is a link; links are not followed");

    auto served = Serve(uint32_t(tree.Entries().size()));
    FolderUploadJob job(Params(tree), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    EXPECT_EQ(Ended(), TransferResult::Done);
    const auto upload = served.get();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->items, (std::vector<std::string>{"Folder/in/", "Folder/in/kept.txt"}));
    const auto alerts = m_inbox.Texts(kit::kAlertRequest);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("3 items were not sent"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find("in/folder-link: is a link"), std::string::npos) << alerts[0];

    // A root that is itself a link is not opened.
    fs::create_directory_symlink(Root(), m_dir / "root-link");
    EXPECT_FALSE(FolderUploadTree(m_dir / "root-link", 0).IsOpen());
}

TEST_F(FolderUploadJobTest, NamesThatCannotBeSentAreLeftOutWithTheReason)
{
    struct Case {
        std::string name;
        int32_t encoding;  // the setting "encoding"; 1 is ISO-8859-1
        bool sent;
        std::string wire;
        std::string reason;  // a part of it
    };
    const std::vector<Case> cases = {
        {"plain.txt", 0, true, "plain.txt", ""},
        {"caf\xc3\xa9.txt", 1, true, "caf\xe9.txt", ""},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", 1, false, "", "encoding cannot write"},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", 0, true, "\xe6\x97\xa5\xe6\x9c\xac.txt", ""},
        {"bad\xff.txt", 0, false, "", "not UTF-8"},
        {std::string(255, 'n'), 0, true, std::string(255, 'n'), ""},
        {"cut\xc3", 0, false, "", "not UTF-8"},
        // 256 bytes as UTF-8, 253 in ISO-8859-1: the wire's length counts.
        {std::string(250, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9", 0, false, "", "longer than 255 bytes"},
        {std::string(250, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9", 1, true,
         std::string(250, 'x') + "\xe9\xe9\xe9", ""},
    };
    for (const Case& c : cases) {
        std::string wire;
        std::string why;
        EXPECT_EQ(FolderUploadTree::WireFormOf(c.name, c.encoding, &wire, &why), c.sent) << c.name;
        if (c.sent) {
            EXPECT_EQ(wire, c.wire) << c.name;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        }
    }

    // In a walk: what cannot go is named with its reason, and neither a pipe nor its folder's
    // other files are lost.
    fs::create_directories(Root() / "sub");
    test::WriteFile(Root() / "sub" / "bad\xff.txt", "x");
    test::WriteFile(Root() / "sub" / "good.txt", "x");
    ASSERT_EQ(mkfifo((Root() / "pipe").c_str(), 0600), 0);
    FolderUploadTree tree(Root(), 0);
    tree.Walk();
    ASSERT_EQ(tree.Entries().size(), 2u);
    EXPECT_EQ(tree.Entries()[1].levels, (std::vector<std::string>{"sub", "good.txt"}));
    ASSERT_EQ(tree.LeftOutItems().size(), 2u);
    EXPECT_EQ(tree.LeftOutItems()[0].path, "pipe");
    EXPECT_EQ(tree.LeftOutItems()[0].reason, "is neither a file nor a folder");
    EXPECT_EQ(tree.LeftOutItems()[1].path, "sub/bad\xff.txt");
}

TEST_F(FolderUploadJobTest, CancelInTheMiddleKeepsTheFilesThatWentWhole)
{
    fs::create_directories(Root());
    for (int i = 0; i < 4; ++i)
        test::WriteFile(Root() / ("f" + std::to_string(i)), test::Pattern(5000, unsigned(i)));
    FolderUploadTree tree(Root(), 0);
    tree.Walk();
    m_files.HoldAtItem(2);
    auto served = Serve(uint32_t(tree.Entries().size()));
    FolderUploadJob job(Params(tree), m_inbox.Targets());
    ASSERT_TRUE(job.Start());
    ASSERT_TRUE(m_files.WaitUntilHeld());
    // While the server keeps it waiting, the row says how far it got.
    EXPECT_TRUE(m_inbox.WaitForOne(hl::MSG_FOLDER_PROGRESS, [](const kit::Message& m) {
        return m.GetInt32("items_done") == 2 && m.GetString("name") == "f2";
    }));
    job.Cancel();
    EXPECT_EQ(Ended(), TransferResult::Cancelled);
    const auto upload = served.get();
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->complete);
    EXPECT_EQ(m_files.File("Folder/f0"), test::Pattern(5000, 0));
    EXPECT_EQ(m_files.File("Folder/f1"), test::Pattern(5000, 1));
    EXPECT_FALSE(m_files.File("Folder/f2"));
    EXPECT_FALSE(m_files.File("Folder/f3"));
    EXPECT_TRUE(m_inbox.Texts(kit::kAlertRequest).empty());
    EXPECT_FALSE(m_inbox.Has(hl::MSG_TRANSFER_DONE_SOUND));
}

TEST_F(FolderUploadJobTest, AServerThatSaysNothingAfterTheLastFileHasItAll)
{
    fs::create_directories(Root());
    test::WriteFile(Root() / "x", "abc");
    FolderUploadTree tree(Root(), 0);
    tree.Walk();
    const size_t header = 2 + 4 + 3 + 1;
    const size_t object = 4 + size_t(hl::UploadObjectSize(1, 3));
    struct Case {
        const char* what;
        bool closes;  // after the last object; else it stays silent
    };
    for (const Case c : {Case{"closes", true}, Case{"stays silent", false}}) {
        TransferInbox inbox;
        test::FakeTransferServer server;
        server.Receive(16)
            .Send(test::FakeTransferServer::U16(3))
            .Receive(header)
            .Send(test::FakeTransferServer::U16(1))
            .Receive(object);
        if (!c.closes) server.Stall();
        ASSERT_TRUE(server.Start());
        FolderUploadJob::Params p = Params(tree);
        p.port = server.ControlPort();
        p.silenceLimit = std::chrono::milliseconds(200);
        FolderUploadJob job(p, inbox.Targets());
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(inbox.WaitFor(hl::MSG_TRANSFER_ENDED)) << c.what;
        EXPECT_EQ(TransferResult(inbox.Of(hl::MSG_TRANSFER_ENDED)[0].GetInt32("result")),
                  TransferResult::Done)
            << c.what;
        EXPECT_TRUE(inbox.Texts(kit::kAlertRequest).empty()) << c.what;
        server.Stop();
        EXPECT_EQ(server.Received().size(), 16 + header + object) << c.what;
    }
}

}  // namespace
