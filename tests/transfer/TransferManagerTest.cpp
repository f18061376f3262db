/*
 * Runs the transfer manager against scripted servers on loopback and checks when each granted
 * transfer starts, waits, ends or is cancelled. A grant goes in through Add, the job posts its end
 * to one inbox, and the test hands that message back with Ended, which releases the transfer and
 * plans the next start. What the manager itself reports goes to a second inbox. Planned starts
 * follow a clock that moves only when a test advances it, and StartDue must be called to carry
 * them out. The last two tests need no running manager: they check the naming rule and how a grant
 * is read from a message.
 */
#include "transfer/TransferManager.h"

#include "FakeTransferServer.h"
#include "ManualClock.h"
#include "TempDir.h"
#include "TransferInbox.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "store/HSetting.h"
#include "transfer/DownloadJob.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using hl::TransferManager;
using hl::TransferResult;
using test::FakeTransferServer;
using test::TempDir;
using test::TransferInbox;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Id = TransferManager::Id;

// Polls for states that server threads change without telling the test. The condition is tried
// before the deadline, so one that turned true during the last sleep still counts.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    // This is real time, not the manual clock, because the sockets and threads work in real time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A missing file also reads as "", so the tests compare against content that is not empty.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test plays the owner: it receives the jobs' 'MTRC' and hands them back to the manager.
class TransferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings live in the test's own folder, so a user's real ones are neither read nor
        // changed.
        m_settings = std::make_unique<HSetting>("Kobaltrine-Prefs", "", m_dir.Path());
        // An upload reads "sock5" from the settings file.
        m_settings->MakeDefault();
        // Queueing is on unless a test changes it before its first Add.
        m_settings->SetData("queue_download", true);
        m_manager =
            std::make_unique<TransferManager>(m_settings.get(), m_reports.Messenger(), m_clock);
    }
    // The manager goes first, while the settings it was given as a plain pointer and the inboxes
    // still exist.
    void TearDown() override { m_manager.reset(); }

    TransferManager::Grant Grant(bool download, const FakeTransferServer& server,
                                 const std::string& name, uint32_t ref, uint32_t queue = 0)
    {
        TransferManager::Grant grant;
        grant.kind =
            download ? TransferManager::Kind::FileDownload : TransferManager::Kind::FileUpload;
        grant.address = "127.0.0.1";
        grant.port = server.ControlPort();
        grant.ref = ref;
        // Derived from the ref so that the two can't be mixed up unnoticed: ref 13 gives task 113.
        grant.task = int32_t(100 + ref);
        grant.localPath = (m_dir / name).string();
        grant.remotePath = "Files\\" + name;
        grant.queue = queue;
        if (download) grant.transferSize = 0;
        return grant;
    }
    Id Add(TransferManager::Grant grant, void* tag = nullptr)
    {
        // The tag is passed through untouched and comes back as "pointer" in the end message.
        return m_manager->Add(std::move(grant), m_jobs.Targets(), tag);
    }

    // The 'MTRC' of this transfer, once it came.
    std::optional<kit::Message> EndOf(Id id)
    {
        // Ends of several transfers share one inbox, so they are told apart by id. A message
        // without the field reads as 0 and matches no transfer.
        const auto mine = [id](const kit::Message& m) {
            return m.GetInt64(TransferManager::kIdField, 0) == id;
        };
        if (!m_jobs.WaitForOne(hl::MSG_TRANSFER_ENDED, mine)) return std::nullopt;
        // WaitForOne tells only that a match arrived, so the message is looked up again. It stays
        // in the inbox.
        for (const kit::Message& m : m_jobs.Of(hl::MSG_TRANSFER_ENDED))
            if (mine(m)) return m;
        return std::nullopt;
    }
    // What the manager reported, as (code, id) in order.
    std::vector<std::pair<uint32_t, Id>> Reports() const
    {
        std::vector<std::pair<uint32_t, Id>> out;
        for (const kit::Message& m : m_reports.All()) out.emplace_back(m.what, m.GetInt64("id"));
        return out;
    }

    TempDir m_dir;
    std::unique_ptr<HSetting> m_settings;
    TransferInbox m_reports;  // the manager's observer
    TransferInbox m_jobs;     // the jobs' row, owner and application
    std::shared_ptr<kobtest::ManualClock> m_clock = std::make_shared<kobtest::ManualClock>();
    // Declared last, so it is destroyed before the members it uses, even without TearDown.
    std::unique_ptr<TransferManager> m_manager;
};

TEST_F(TransferManagerTest, QueuedDownloadsRunInOrderOneAtATimeEachAfterThePause)
{
    std::array<FakeTransferServer, 3> servers;
    const std::array<std::string, 3> data{"first file", "second", "third!"};
    for (size_t i = 0; i < 3; ++i) {
        // The gate keeps the file back until the test opens it. Without it a download could end
        // before the test had looked at the ones that wait.
        servers[i].ReceiveRequest().Gate().Send(FakeTransferServer::DownloadObject(data[i])).Hold();
        ASSERT_TRUE(servers[i].Start());
    }
    std::array<Id, 3> ids{};
    for (size_t i = 0; i < 3; ++i)
        ids[i] = Add(Grant(true, servers[i], "file" + std::to_string(i), uint32_t(i + 1)));

    // Read without waiting: Add itself starts or queues a transfer and reports it before it
    // returns.
    EXPECT_EQ(Reports(), (std::vector<std::pair<uint32_t, Id>>{{hl::MSG_TRANSFER_STARTED, ids[0]},
                                                               {hl::MSG_TRANSFER_QUEUED, ids[1]},
                                                               {hl::MSG_TRANSFER_QUEUED, ids[2]}}));
    EXPECT_TRUE(m_manager->HasStarted(ids[0]));
    EXPECT_FALSE(m_manager->HasStarted(ids[1]) || m_manager->HasStarted(ids[2]));
    // -1 means that no start is planned. Queued transfers get a due time when the running one
    // ends, not when they are added.
    EXPECT_EQ(m_manager->NextDueInMs(), -1);

    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Eventually([&] { return servers[i].Accepted(); }));
        for (size_t later = i + 1; later < 3; ++later) {
            EXPECT_FALSE(servers[later].Accepted()) << "one at a time";
        }
        // Now the data may go; the manager still knows nothing of the end until the test passes
        // the message to Ended.
        servers[i].OpenGate();
        const auto ended = EndOf(ids[i]);
        ASSERT_TRUE(ended);
        EXPECT_EQ(TransferResult(ended->GetInt32("result")), TransferResult::Done);
        EXPECT_EQ(m_manager->Ended(*ended), ids[i]);
        EXPECT_FALSE(m_manager->Holds(ids[i]));
        EXPECT_EQ(m_manager->Ended(*ended), 0) << "a report that came twice is no one's";
        // Nothing is queued behind the third file, so the checks on a next start don't apply to
        // it.
        if (i == 2) break;

        // The next waits for the pause on the clock, however often it is asked.
        ASSERT_EQ(m_manager->PendingStarts(), 1u);
        EXPECT_EQ(Reports().back(), std::make_pair(hl::MSG_TRANSFER_DELAYED, ids[i + 1]));
        // The manual clock has not moved since the end, so the whole pause is still to come.
        EXPECT_EQ(m_manager->NextDueInMs(), TransferManager::kNextStartDelayMs);
        m_manager->StartDue();
        m_manager->StartDue();
        EXPECT_FALSE(m_manager->HasStarted(ids[i + 1]));
        // One step of the clock covers the pause and the due time falls to 0. StartDue then makes
        // the start.
        m_clock->Advance(1);
        EXPECT_EQ(m_manager->NextDueInMs(), 0);
        m_manager->StartDue();
        EXPECT_EQ(m_manager->PendingStarts(), 0u);
        EXPECT_TRUE(m_manager->HasStarted(ids[i + 1]));
        // Two were waiting and one pause has passed, so one starts; the third needs the end of the
        // second and a pause of its own.
        if (i == 0) {
            EXPECT_FALSE(m_manager->HasStarted(ids[2]));
        }
    }
    EXPECT_EQ(m_manager->Count(), 0u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(m_dir / ("file" + std::to_string(i))), data[i]) << i;
}

TEST_F(TransferManagerTest, TheLocalQueueHoldsOnlyDownloadsAndOnlyWhenItIsOn)
{
    struct Case {
        const char* name;
        bool queue;
        std::vector<bool> downloads;  // in the order they are granted
        // Goes with `downloads` by index: {true, false} there and {true, true} here means a
        // download, then an upload that starts beside it.
        std::vector<bool> started;
    };
    // The last two cases differ only in order. An upload starts beside a running download, but a
    // download counts a running upload as a reason to wait.
    const Case cases[] = {
        {"queue off: every download at once", false, {true, true, true}, {true, true, true}},
        {"queue on: one download", true, {true, true, true}, {true, false, false}},
        {"an upload never waits", true, {true, false}, {true, true}},
        {"but a download waits for it", true, {false, true}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager already exists at this point, so the setting has to take effect for grants
        // added later.
        m_settings->SetData("queue_download", c.queue);
        std::vector<std::unique_ptr<FakeTransferServer>> servers;
        std::vector<Id> ids;
        for (size_t i = 0; i < c.downloads.size(); ++i) {
            servers.push_back(std::make_unique<FakeTransferServer>());
            servers.back()->ReceiveRequest().Hold();
            ASSERT_TRUE(servers.back()->Start());
            // An upload needs a local file to read; a download's file is left for the job to make.
            if (!c.downloads[i]) std::ofstream(m_dir / ("f" + std::to_string(i))) << "up";
            ids.push_back(Add(
                Grant(c.downloads[i], *servers.back(), "f" + std::to_string(i), uint32_t(i + 1))));
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(m_manager->HasStarted(ids[i]), c.started[i]) << i;
            // A connection is awaited before everything is removed, since the check for a closed
            // peer below needs one that was open.
            if (c.started[i]) {
                EXPECT_TRUE(Eventually([&] { return servers[i]->Accepted(); })) << i;
            }
        }
        // Forgetting them stops the running ones at once and quietly.
        m_manager->RemoveAll();
        EXPECT_EQ(m_manager->Count(), 0u);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (c.started[i]) {
                // The server holds its side open, so a download's connection closes here because
                // the manager dropped it.
                EXPECT_TRUE(servers[i]->WaitUntilDone(1s) && servers[i]->PeerClosed()) << i;
            }
        }
        // (A small upload may have ended by itself before.)
        for (const kit::Message& m : m_jobs.Of(hl::MSG_TRANSFER_ENDED)) {
            EXPECT_FALSE(m.GetBool("download")) << "a download said it ended";
        }
        // All cases share this inbox, and an upload's end left from one would be counted in the
        // next.
        m_jobs.Clear();
    }
}

TEST_F(TransferManagerTest,
       CancelWhileQueuedEndsWithoutAConnectionAndCancelWhileRunningStartsTheNext)
{
    // The first server takes the request and sends nothing, the second delivers a file, and the
    // third must never see a connection.
    FakeTransferServer silent, next, never;
    silent.ReceiveRequest().Hold();
    next.ReceiveRequest().Send(FakeTransferServer::DownloadObject("abc")).Hold();
    never.ReceiveRequest().Hold();
    ASSERT_TRUE(silent.Start() && next.Start() && never.Start());
    // Only the addresses matter: they show that the end message carries the tag of its own
    // transfer.
    int tags[3] = {};
    const Id running = Add(Grant(true, silent, "silent", 11), &tags[0]);
    const Id waiting = Add(Grant(true, next, "next", 12), &tags[1]);
    const Id queued = Add(Grant(true, never, "never", 13), &tags[2]);
    // The later cancel has to meet an open connection, not a job that is still connecting.
    ASSERT_TRUE(Eventually([&] { return silent.Accepted(); }));

    m_manager->Cancel(queued);
    m_manager->Cancel(queued);  // a second cancel says nothing more
    // No job ever ran for this transfer, yet its end arrives in the same form as a job's, with
    // tag, ref and task. The owner can treat both alike.
    const auto cancelled = EndOf(queued);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(m_jobs.Of(hl::MSG_TRANSFER_ENDED).size(), 1u);
    EXPECT_EQ(TransferResult(cancelled->GetInt32("result")), TransferResult::Cancelled);
    EXPECT_EQ(cancelled->GetPointer("pointer"), &tags[2]);
    EXPECT_EQ(cancelled->GetInt32("ref"), 13);
    EXPECT_EQ(cancelled->GetInt32("task"), 113);
    EXPECT_EQ(m_manager->Ended(*cancelled), queued);
    // The first download still runs, so the end of a queued one frees no place and plans no start.
    EXPECT_EQ(m_manager->PendingStarts(), 0u) << "nothing comes after it";
    EXPECT_FALSE(m_manager->HasStarted(waiting));

    // The silent server would hold a waiting cancel for the 120-second silence limit.
    const auto before = std::chrono::steady_clock::now();
    m_manager->Cancel(running);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // Cancel itself frees the place. The next is running before the end message of the cancelled
    // one has been handed back.
    EXPECT_TRUE(m_manager->HasStarted(waiting)) << "the next starts at once, without the pause";
    const auto stopped = EndOf(running);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(TransferResult(stopped->GetInt32("result")), TransferResult::Cancelled);
    // Handing this end back late must still release the cancelled transfer, though its successor
    // already runs.
    EXPECT_EQ(m_manager->Ended(*stopped), running);
    EXPECT_TRUE(silent.WaitUntilDone() && silent.PeerClosed());

    const auto done = EndOf(waiting);
    ASSERT_TRUE(done);
    EXPECT_EQ(TransferResult(done->GetInt32("result")), TransferResult::Done);
    EXPECT_EQ(m_manager->Ended(*done), waiting);
    // Past the pause of the cancelled one's end: nothing starts twice.
    m_clock->Advance(2);
    m_manager->StartDue();
    EXPECT_EQ(m_manager->Count(), 0u);
    // Its transfer was cancelled while it waited, so neither the second cancel nor the clock may
    // bring it back.
    EXPECT_FALSE(never.Accepted());
    EXPECT_EQ(ReadFile(m_dir / "next"), "abc");
}

TEST_F(TransferManagerTest, TheServersQueueHoldsATransferUntilPositionZero)
{
    // With the local queue off, the server's position is the one thing that can hold the transfer
    // back.
    m_settings->SetData("queue_download", false);
    FakeTransferServer server;
    server.ReceiveRequest().Send(FakeTransferServer::DownloadObject("late")).Hold();
    ASSERT_TRUE(server.Start());
    // The 3 is the place in the server's queue. The place then moves to 1, which still waits, and
    // to 0, which starts the transfer inside the call.
    const Id id = Add(Grant(true, server, "late", 7, 3));
    EXPECT_FALSE(m_manager->HasStarted(id));
    EXPECT_FALSE(m_reports.Has(hl::MSG_TRANSFER_QUEUED)) << "the server's queue, not ours";
    m_manager->SetServerQueue(id, 1);
    EXPECT_EQ(m_manager->ServerQueue(id), 1u);
    EXPECT_FALSE(m_manager->HasStarted(id));
    m_manager->SetServerQueue(id, 0);
    EXPECT_TRUE(m_manager->HasStarted(id));

    // Reports that name no transfer held here change nothing.
    kit::Message stray(hl::MSG_TRANSFER_ENDED);
    // First a report without an id, then one whose id was never given out. Both return 0, the
    // answer for a report that belongs to no transfer.
    EXPECT_EQ(m_manager->Ended(stray), 0);
    stray.AddInt64(TransferManager::kIdField, id + 1000);
    EXPECT_EQ(m_manager->Ended(stray), 0);
    m_manager->SetServerQueue(id + 1000, 0);
    m_manager->Cancel(id + 1000);
    // The strays came while a real transfer was running, so this shows that none of them ended or
    // dropped it.
    EXPECT_TRUE(m_manager->Holds(id));

    const auto ended = EndOf(id);
    ASSERT_TRUE(ended);
    EXPECT_EQ(m_manager->Ended(*ended), id);
    EXPECT_EQ(ReadFile(m_dir / "late"), "late");
}

TEST(TransferManagerNames, OneRuleNamesTheRowTheJobAndTheLocalFile)
{
    using Kind = TransferManager::Kind;
    struct Case {
        Kind kind;
        std::string localPath, remotePath;
        int32_t encoding;
        std::string shown;
        fs::path local;
    };
    // For a download, the byte E4 becomes ä in UTF-8 and the slash becomes "_", so "K\xE4se/1" is
    // one file and not a file "1" in a folder. The name ".." becomes "__" and so cannot lead out
    // of /d. Upload paths stay as they are, because they name files that already exist.
    const Case cases[] = {
        // The name as the server sent it, converted and made safe below the folder.
        {Kind::FileDownload, "/d/K\xE4se/1", "Files\\K\xE4se/1", 1, "K\xC3\xA4se_1",
         "/d/K\xC3\xA4se_1"},
        {Kind::FileDownload, "/d/..", "Files\\..", 0, "__", "/d/__"},
        {Kind::FolderDownload, "/d/Music", "Files\\Music", 0, "Music", "/d/Music"},
        // An upload is named by its local file, whatever the server calls it.
        {Kind::FileUpload, "/home/me/a.txt", "Up\\a.txt", 1, "a.txt", "/home/me/a.txt"},
        {Kind::FolderUpload, "/home/me/pics", "Up\\pics", 0, "pics", "/home/me/pics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localPath);
        TransferManager::Grant grant;
        grant.kind = c.kind;
        grant.localPath = c.localPath;
        grant.remotePath = c.remotePath;
        EXPECT_EQ(TransferManager::ShownName(grant, c.encoding), c.shown);
        EXPECT_EQ(TransferManager::LocalPathOf(grant, c.encoding), c.local);
        if (c.kind == Kind::FileDownload) {
            // The job is built but not started, so it can do without settings and targets. The
            // cast holds because a grant of this kind gives a DownloadJob; the check is that the
            // job writes where LocalPathOf says.
            const auto job = TransferManager::BuildJob(grant, c.encoding, nullptr, {}, {}, nullptr);
            EXPECT_EQ(static_cast<const hl::DownloadJob&>(*job).LocalPath(), c.local);
        }
    }
}

TEST(TransferManagerGrants, AGrantIsReadOnceFromTheEnginesMessage)
{
    // Two messages give no grant: one with a code that is not a grant's, and one with the right
    // code but no body.
    EXPECT_FALSE(TransferManager::Grant::FromMessage(kit::Message(MSG_QUEUE_POSITION)));
    EXPECT_FALSE(TransferManager::Grant::FromMessage(kit::Message(MSG_DOWNLOAD_GRANTED)))
        << "a grant without its body";

    hl::TransferGrant body;
    body.kind = hl::GrantKind::FileDownload;
    body.address = "10.0.0.1";
    body.port = 5500;
    body.localPath = "/d/a.bin";
    body.remotePath = "Files\\a.bin";
    body.ref = 9;
    body.size = 0xFFFFFFFF;  // field 108 past 4 GiB, cut to 32 bits
    // Both this and the file size are past 4294967295, the largest 32-bit value, so a cut anywhere
    // on the way would change the numbers checked below.
    body.transferSize = 6000000000;
    body.queue = 4;
    body.task = 3;
    // Comes out as resumeOffset, the place where a download that was broken off goes on.
    body.dataOffset = 100;
    body.fileSize = 5000000000;
    auto grant = TransferManager::Grant::FromMessage(kit::Message::Of(MSG_DOWNLOAD_GRANTED, body));
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->kind, TransferManager::Kind::FileDownload);
    EXPECT_EQ(grant->address, "10.0.0.1");
    EXPECT_EQ(grant->port, 5500);
    EXPECT_EQ(grant->ref, 9u);
    EXPECT_EQ(grant->task, 3);
    EXPECT_EQ(grant->queue, 4u);
    EXPECT_EQ(grant->transferSize, 6000000000ull) << "the 64-bit form, not the 32-bit one";
    EXPECT_EQ(grant->fileSize, 5000000000ull);
    EXPECT_EQ(grant->resumeOffset, 100u);

    // A folder upload hands on the walk, and what it left out as "path: reason".
    hl::TransferGrant folder;
    folder.kind = hl::GrantKind::FolderUpload;
    folder.transferSize = 77;
    folder.items = 1;
    folder.entries.push_back(hl::FolderUploadTree::Entry{false, {"a.txt"}, {"a.txt"}, 5});
    // Path and reason are two fields here and one line in the grant: "link" and its reason are
    // joined with a colon and a space.
    folder.leftOut.push_back({"link", "is a link; links are not followed"});
    grant =
        TransferManager::Grant::FromMessage(kit::Message::Of(MSG_FOLDER_UPLOAD_GRANTED, folder));
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->kind, TransferManager::Kind::FolderUpload);
    EXPECT_EQ(grant->transferSize, 77u);
    // The size is asserted before the entry is read, since index 0 of an empty vector is
    // undefined.
    ASSERT_EQ(grant->entries.size(), 1u);
    EXPECT_EQ(grant->entries[0].size, 5u);
    EXPECT_EQ(grant->leftOut, std::vector<std::string>{"link: is a link; links are not followed"});
}

}  // namespace
