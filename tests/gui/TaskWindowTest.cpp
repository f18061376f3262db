#include "../support/FakeTransferServer.h"
#include "../support/ManualClock.h"
#include "engine/FileMessages.h"
#include "engine/FolderUploadTree.h"
#include "engine/HLMessages.h"
#include "engine/Records.h"
#include "engine/RequestMessages.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "transfer/TransferList.h"
#include "transfer/TransferMessages.h"
#include "transferui/HTaskView.h"
#include "transferui/HTaskWindow.h"
#include "widgets/MessageBridge.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kit::FourCC;
using test::FakeTransferServer;

namespace {

constexpr uint32_t MSG_REMOVE_TASK = FourCC("MREB");
constexpr uint32_t MSG_UPDATE_TOOLBAR = FourCC("MUTB");

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Request(uint32_t ref, uint32_t length = 0)
{
    return "HTXF" + FakeTransferServer::U32(ref) + FakeTransferServer::U32(length) +
           FakeTransferServer::U32(0);
}

class TaskWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-task-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Downloads");
        HPrefs::Environment env;
        env.downloadPath = (m_dir / "Downloads").string();
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", env, m_dir / "config");
        m_app = std::make_unique<MessageBridge>(
            [this](const kit::Message& m) { m_appSeen.push_back(m); });
    }
    void TearDown() override
    {
        m_window.reset();
        m_app.reset();
        m_prefs.reset();
        fs::remove_all(m_dir);
    }

    // As the application makes it: from "task_rect", shown.
    void MakeWindow()
    {
        m_window = std::make_unique<HTaskWindow>(
            m_prefs->GetRect("task_rect"), *m_prefs, m_app->Messenger(),
            [this](const kit::Rect& r) { m_saved.push_back(r); });
        m_window->SetClock(m_clock);
        m_window->show();
    }

    // A file's grant as the engine posts it; a download's transfer size is `size`.
    hl::TransferGrant Granted(bool download, const FakeTransferServer& server,
                              const std::string& name, uint32_t ref, uint32_t queue = 0,
                              uint32_t task = 100, uint32_t size = 0)
    {
        hl::TransferGrant grant;
        grant.kind = download ? hl::GrantKind::FileDownload : hl::GrantKind::FileUpload;
        grant.address = "127.0.0.1";
        grant.port = server.ControlPort();
        grant.localPath =
            download ? (m_dir / "Downloads" / name).string() : (m_dir / name).string();
        grant.remotePath = "Files\\" + name;
        grant.ref = ref;
        grant.size = size;
        if (download) grant.transferSize = size;
        grant.queue = queue;
        grant.task = task;
        return grant;
    }
    void Post(const kit::Message& m) { m_window->MessageReceived(m); }
    void Post(const hl::TransferGrant& grant)
    {
        static constexpr uint32_t kCodes[] = {MSG_DOWNLOAD_GRANTED, MSG_FOLDER_DOWNLOAD_GRANTED,
                                              MSG_UPLOAD_GRANTED, MSG_FOLDER_UPLOAD_GRANTED};
        Post(kit::Message::Of(kCodes[size_t(grant.kind)], grant));
    }
    void AddTask(uint32_t task, const char* label = "Getting file list...")
    {
        Post(kit::Message::Of(MSG_TASK_ADD, hl::TaskAdd{label, task, 1}));
    }
    void Update(uint32_t task, int32_t value)
    {
        Post(kit::Message::Of(MSG_TASK_UPDATE, hl::TaskUpdate{task, value}));
    }
    void SetMax(uint32_t task, int32_t max)
    {
        Post(kit::Message::Of(MSG_TASK_SET_MAX, hl::TaskSetMax{task, max}));
    }
    void RemoveTask(uint32_t task)
    {
        Post(kit::Message::Of(MSG_TASK_REMOVE, hl::TaskRemove{task}));
    }
    void Queue(uint32_t ref, uint32_t position)
    {
        Post(kit::Message::Of(MSG_QUEUE_POSITION, hl::QueuePosition{ref, position}));
    }
    // Focuses the row the way a click does and presses "Remove task".
    void RemoveByButton(HTaskView* row)
    {
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_TRUE(row->HasFocusOutline());
        Post(kit::Message(MSG_UPDATE_TOOLBAR));
        ASSERT_TRUE(m_window->RemoveAction()->isEnabled());
        m_window->RemoveAction()->trigger();
    }

    void Settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    int CountSeen(uint32_t what) const
    {
        int n = 0;
        for (const kit::Message& m : m_appSeen) n += m.what == what;
        return n;
    }
    int Sounds() const { return CountSeen(hl::MSG_TRANSFER_DONE_SOUND); }
    int Alerts() const { return CountSeen(kit::kAlertRequest); }
    QString Trailing(int row) const { return m_window->RowAt(row)->TrailingText(); }

    fs::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::unique_ptr<MessageBridge> m_app;
    std::vector<kit::Message> m_appSeen;
    std::vector<kit::Rect> m_saved;
    std::unique_ptr<HTaskWindow> m_window;
    // The pause between queued transfers passes only when a test moves this.
    std::shared_ptr<kobtest::ManualClock> m_clock = std::make_shared<kobtest::ManualClock>();
};

TEST_F(TaskWindowTest, QueuePositionsFillTheBarAndPositionZeroStartsTheThread)
{
    const std::string data = "0123456789";
    FakeTransferServer server;
    server.ReceiveRequest()
        .Send(FakeTransferServer::DownloadObjectHead(10) + data.substr(0, 4))
        .Gate()
        .Send(data.substr(4))
        .Hold();
    ASSERT_TRUE(server.Start());
    MakeWindow();
    // A resumed download: the request asked for the data from byte 3 on.
    std::ofstream(m_dir / "Downloads" / "ten.txt", std::ios::binary) << "abcdef";
    hl::TransferGrant granted = Granted(true, server, "ten.txt", 7, 3, 100, 10);
    granted.dataOffset = 3;

    // The engine grants a request and then removes the request's progress row, which has the
    // same task number and stands above the new transfer row.
    AddTask(100, "Downloading file ...");
    Post(granted);
    RemoveTask(100);
    ASSERT_EQ(m_window->CountRows(), 1);
    HTaskView* row = m_window->RowAt(0);
    EXPECT_EQ(row->Label(), QStringLiteral("ten.txt"));
    EXPECT_EQ(row->TrailingText(), QStringLiteral("waiting queue: 3"));
    EXPECT_EQ(row->MaxValue(), 3u);
    EXPECT_EQ(row->Value(), 0u);
    EXPECT_FALSE(row->HasStarted());

    Queue(8, 0);  // another transfer's position
    Queue(7, 2);
    EXPECT_EQ(row->Value(), 1u);
    EXPECT_EQ(row->TrailingText(), QStringLiteral("waiting queue: 2"));
    Settle(100);
    EXPECT_FALSE(row->HasStarted());
    EXPECT_FALSE(server.Accepted());

    Queue(7, 0);
    EXPECT_EQ(row->Value(), 3u);
    EXPECT_TRUE(row->HasStarted());
    // The job's reports reach the row: the bar now counts bytes.
    ASSERT_TRUE(WaitFor([&] { return row->MaxValue() == 10 && row->Value() == 4; }));
    EXPECT_EQ(row->Label(), QStringLiteral("ten.txt"));
    // In the row's words, the bytes held before the resume counted in.
    EXPECT_TRUE(row->TrailingText().startsWith(QStringLiteral("7 bytes of 13 bytes")))
        << row->TrailingText().toStdString();
    EXPECT_FALSE(row->IsBusy());
    EXPECT_EQ(server.Received(), Request(7));

    server.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "ten.txt"), "abc" + data);
    Settle(50);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Alerts(), 0);
}

// Three downloads whose servers each wait for the test before sending.
struct ThreeDownloads {
    std::array<FakeTransferServer, 3> servers;
    const std::array<std::string, 3> data{"first file", "second", "third!"};

    bool Start()
    {
        for (size_t i = 0; i < 3; ++i) {
            servers[i]
                .ReceiveRequest()
                .Gate()
                .Send(FakeTransferServer::DownloadObject(data[i]))
                .Hold();
            if (!servers[i].Start()) return false;
        }
        return true;
    }
    static std::string Name(size_t i) { return "file" + std::to_string(i); }
};

TEST_F(TaskWindowTest, QueuedDownloadsRunOneAfterAnotherWithAPause)
{
    m_prefs->SetData("queue_download", true);
    ThreeDownloads three;
    ASSERT_TRUE(three.Start());
    MakeWindow();
    for (size_t i = 0; i < 3; ++i)
        Post(Granted(true, three.servers[i], ThreeDownloads::Name(i), uint32_t(i + 1)));

    EXPECT_TRUE(m_window->RowAt(0)->HasStarted());
    for (int i : {1, 2}) {
        EXPECT_FALSE(m_window->RowAt(i)->HasStarted());
        EXPECT_EQ(Trailing(i), QStringLiteral("waiting queue..."));
    }
    ASSERT_TRUE(WaitFor([&] { return three.servers[0].Accepted(); }));

    for (size_t i = 0; i + 1 < 3; ++i) {
        three.servers[i].OpenGate();
        ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == int(2 - i); }));
        HTaskView* next = m_window->RowAt(int(i) + 1);
        ASSERT_EQ(m_window->PendingStarts(), 1u);
        // The clock looked at twice and not moved: it still waits.
        const uint64_t reads = m_clock->Reads();
        ASSERT_TRUE(WaitFor([&] { return m_clock->Reads() >= reads + 2; }));
        EXPECT_FALSE(next->HasStarted()) << "the next download waits about a second";
        m_clock->Advance(1);
        ASSERT_TRUE(WaitFor([&] { return m_window->PendingStarts() == 0; }));
        EXPECT_TRUE(next->HasStarted());
        ASSERT_TRUE(WaitFor([&] { return three.servers[i + 1].Accepted(); }));
        if (i == 0) {
            EXPECT_FALSE(m_window->RowAt(2)->HasStarted()) << "one at a time";
        }
    }
    three.servers[2].OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(m_dir / "Downloads" / ThreeDownloads::Name(i)), three.data[i]);
    Settle(50);
    EXPECT_EQ(Sounds(), 3);
}

TEST_F(TaskWindowTest, WithoutTheLocalQueueDownloadsRunAtOnce)
{
    m_prefs->SetData("queue_download", false);
    ThreeDownloads three;
    ASSERT_TRUE(three.Start());
    MakeWindow();
    for (size_t i = 0; i < 3; ++i)
        Post(Granted(true, three.servers[i], ThreeDownloads::Name(i), uint32_t(i + 1)));

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_window->RowAt(i)->HasStarted()) << i;
    ASSERT_TRUE(WaitFor([&] {
        return three.servers[0].Accepted() && three.servers[1].Accepted() &&
               three.servers[2].Accepted();
    }));
    for (auto& server : three.servers) server.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(m_dir / "Downloads" / ThreeDownloads::Name(i)), three.data[i]);
    Settle(50);
    EXPECT_EQ(Sounds(), 3);
}

TEST_F(TaskWindowTest, AResumeGivenAsTheWholeLengthEndsWholeAndShowsTheFilesSize)
{
    m_prefs->SetData("queue_download", false);
    fs::create_directories(m_dir / "Downloads");
    std::ofstream(m_dir / "Downloads" / "hello.txt", std::ios::binary) << "Hello, ";
    // The fork header names the whole 13 bytes; the server sends the 6 that are missing and
    // keeps the connection open. Field 108 says what the connection carries.
    FakeTransferServer server;
    const std::string head = FakeTransferServer::DownloadObjectHead(13);
    server.ReceiveRequest().Send(head).Gate().Send("world!").Hold();
    ASSERT_TRUE(server.Start());
    MakeWindow();
    hl::TransferGrant grant =
        Granted(true, server, "hello.txt", 7, 0, 100, uint32_t(head.size() + 6));
    grant.dataOffset = 7;
    Post(grant);

    HTaskView* row = m_window->RowAt(0);
    // The row names the file's size, not the bytes of the connection.
    ASSERT_TRUE(WaitFor([&] { return row->toolTip().contains(QStringLiteral("13 bytes")); }));
    server.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "hello.txt"), "Hello, world!");
    Settle(50);
    EXPECT_EQ(Sounds(), 1);
}

TEST_F(TaskWindowTest, RemoveTaskOnWaitingAndRunningRows)
{
    m_prefs->SetData("queue_download", true);
    FakeTransferServer silent, next, never;
    silent.ReceiveRequest().Hold();  // sends nothing: the job waits for data
    next.ReceiveRequest().Send(FakeTransferServer::DownloadObject("abc")).Hold();
    never.ReceiveRequest().Hold();
    ASSERT_TRUE(silent.Start() && next.Start() && never.Start());
    MakeWindow();
    EXPECT_FALSE(m_window->RemoveAction()->isEnabled());

    AddTask(1);
    Post(Granted(true, silent, "silent", 11, 0, 101));
    Post(Granted(true, next, "next", 12, 0, 102));
    Post(Granted(true, never, "never", 13, 0, 103));
    ASSERT_EQ(m_window->CountRows(), 4);
    HTaskView* progress = m_window->RowAt(0);
    HTaskView* running = m_window->RowAt(1);
    HTaskView* waiting = m_window->RowAt(3);
    ASSERT_TRUE(WaitFor([&] { return silent.Accepted(); }));

    // An engine request's row cannot be removed.
    progress->setFocus();
    Post(kit::Message(MSG_REMOVE_TASK));
    Settle(50);
    EXPECT_EQ(m_window->CountRows(), 4);

    // The Delete key removes the row with the focus, as the button does.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::mouseClick(waiting, Qt::LeftButton);
    QTest::keyClick(waiting, Qt::Key_Delete);
    ASSERT_TRUE(WaitFor([&] { return m_window->CountRows() == 3; }));
    EXPECT_EQ(m_window->LookupTaskView(103), nullptr);
    EXPECT_TRUE(running->IsRunning());
    EXPECT_FALSE(m_window->RowAt(2)->HasStarted());

    // The silent server would hold a waiting cancel for the 120-second silence limit.
    QElapsedTimer t;
    t.start();
    RemoveByButton(running);
    EXPECT_LT(t.elapsed(), 5000) << "cancelling must not wait for the silent server";
    ASSERT_TRUE(WaitFor([&] { return m_window->LookupTaskView(101) == nullptr; }));
    EXPECT_TRUE(silent.WaitUntilDone());
    EXPECT_TRUE(silent.PeerClosed());
    // The next download starts at once, not after the pause of a transfer that ended: the
    // window's clock does not move until it is done.
    ASSERT_TRUE(WaitFor([&] { return next.Accepted(); }));
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "next"), "abc");
    // Past the pause of the cancelled row's end: nothing starts twice.
    m_clock->Advance(2);
    ASSERT_TRUE(WaitFor([&] { return m_window->PendingStarts() == 0; }));
    EXPECT_EQ(m_window->CountRows(), 2);
    EXPECT_FALSE(never.Accepted());
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(TaskWindowTest, ConnectionGoneStopsEveryTransferAndEmptiesTheWindow)
{
    m_prefs->SetData("queue_download", false);
    FakeTransferServer a, b;
    a.ReceiveRequest().Hold();
    b.ReceiveRequest().Hold();
    ASSERT_TRUE(a.Start() && b.Start());
    MakeWindow();
    AddTask(1);
    Post(Granted(true, a, "a", 1, 0, 101));
    Post(Granted(true, b, "b", 2, 0, 102));
    ASSERT_TRUE(WaitFor([&] { return a.Accepted() && b.Accepted(); }));
    ASSERT_TRUE(m_window->RowAt(1)->IsRunning() && m_window->RowAt(2)->IsRunning());

    // Two silent servers would hold a waiting stop for the silence limit.
    QElapsedTimer t;
    t.start();
    Post(kit::Message(MSG_TASK_REMOVE_ALL));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(m_window->CountRows(), 0);
    EXPECT_EQ(m_window->MainView()->height(), 0);
    EXPECT_TRUE(a.WaitUntilDone(std::chrono::milliseconds(1000)) && a.PeerClosed());
    EXPECT_TRUE(b.WaitUntilDone(std::chrono::milliseconds(1000)) && b.PeerClosed());
    Settle(100);
    EXPECT_EQ(Sounds(), 0);
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(TaskWindowTest, UploadStartsAtOnceInRedAndADownloadWaitsForIt)
{
    m_prefs->SetData("queue_download", true);
    // Larger than what the sockets buffer, so the upload runs until the server reads.
    const fs::path file = m_dir / "big.bin";
    std::ofstream(file, std::ios::binary).put('x');
    fs::resize_file(file, 32u << 20);
    FakeTransferServer up, down;
    up.ReceiveRequest().Gate().ReceiveAnnounced().Hold();
    down.ReceiveRequest().Send(FakeTransferServer::DownloadObject("later")).Hold();
    ASSERT_TRUE(up.Start() && down.Start());
    MakeWindow();

    Post(Granted(false, up, "big.bin", 21, 0, 201));
    HTaskView* upload = m_window->RowAt(0);
    EXPECT_TRUE(upload->HasStarted());
    EXPECT_FALSE(upload->IsDownload());
    EXPECT_EQ(upload->Label(), QStringLiteral("big.bin"));
    Post(Granted(true, down, "later", 22, 0, 202));
    EXPECT_EQ(Trailing(1), QStringLiteral("waiting queue..."));
    ASSERT_TRUE(WaitFor([&] { return upload->BarColor() == QColor(255, 0, 0); }));
    ASSERT_TRUE(WaitFor([&] { return upload->MaxValue() == (32u << 20); }));
    Settle(100);
    EXPECT_FALSE(down.Accepted());

    up.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 1; }, 10000));
    EXPECT_FALSE(m_window->RowAt(1)->HasStarted()) << "the download waits its pause";
    m_clock->Advance(1);
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    EXPECT_TRUE(up.WaitUntilDone());
    EXPECT_EQ(up.Received().size(), 16 + hl::UploadHeadSize(7) + (32u << 20));
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "later"), "later");
    Settle(50);
    EXPECT_EQ(Sounds(), 2);
    // The file window hears of the finished upload (and of no download).
    ASSERT_EQ(CountSeen(HTaskWindow::kUploadFinished), 1);
    for (const kit::Message& m : m_appSeen) {
        if (m.what == HTaskWindow::kUploadFinished) {
            EXPECT_EQ(m.GetString("remotepath"), "Files\\big.bin");
        }
    }
}

TEST_F(TaskWindowTest, TheFirstRowShowsTheListAndTaskiconfyHidesItWithTheLast)
{
    for (bool iconfy : {true, false}) {
        SCOPED_TRACE(iconfy ? "taskiconfy on" : "taskiconfy off");
        m_prefs->SetData("taskiconfy", iconfy);
        MakeWindow();
        m_window->hide();  // the application shows no empty list at start

        AddTask(1);
        EXPECT_EQ(m_window->isVisible(), iconfy) << "the engine's own progress";
        m_window->show();
        AddTask(2);
        RemoveTask(1);
        EXPECT_TRUE(m_window->isVisible()) << "a row is left";
        RemoveTask(2);
        EXPECT_EQ(m_window->isVisible(), !iconfy);

        // A transfer that ends (here with nothing to receive) takes the window with it.
        FakeTransferServer empty;
        empty.ReceiveRequest().Send(FakeTransferServer::DownloadObject("")).Hold();
        ASSERT_TRUE(empty.Start());
        m_window->hide();
        Post(Granted(true, empty, "empty", 5));
        EXPECT_TRUE(m_window->isVisible()) << "a transfer shows where it stands";
        m_window->show();
        ASSERT_TRUE(WaitFor([&] { return m_window->CountRows() == 0; }));
        EXPECT_EQ(m_window->isVisible(), !iconfy);
        EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "empty"));
        m_window.reset();
    }
    EXPECT_EQ(Sounds(), 0);
}

TEST_F(TaskWindowTest, EngineProgressRowsStackAndFollowTheirTasks)
{
    MakeWindow();
    AddTask(1, "Connecting...");
    HTaskView* first = m_window->RowAt(0);
    EXPECT_EQ(first->Label(), QStringLiteral("Connecting..."));
    EXPECT_EQ(first->Type(), 1u);
    EXPECT_EQ(first->MaxValue(), 10u);
    EXPECT_EQ(first->Value(), 0u);

    Update(1, 6);
    EXPECT_EQ(first->Value(), 6u);
    Update(1, 4);  // a value, not an advance
    EXPECT_EQ(first->Value(), 4u);
    SetMax(1, 20);
    EXPECT_EQ(first->MaxValue(), 20u);
    // Unknown tasks are ignored.
    Update(99, 9);
    SetMax(99, 3);
    RemoveTask(99);
    Queue(99, 0);
    EXPECT_EQ(first->Value(), 4u);
    EXPECT_EQ(m_window->CountRows(), 1);

    for (uint32_t task = 2; task <= 10; ++task) AddTask(task);
    AddTask(5, "same number");  // the first row with a task number is the one found
    ASSERT_EQ(m_window->CountRows(), 11);
    EXPECT_EQ(m_window->LookupTaskView(5), m_window->RowAt(4));
    const int width = m_window->ScrollView()->viewport()->width();
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(m_window->RowAt(i)->geometry(), QRect(0, i * 30, width, 30)) << i;
    }
    QScrollBar* bar = m_window->ScrollView()->verticalScrollBar();
    const int visible = m_window->ScrollView()->viewport()->height();
    EXPECT_EQ(bar->maximum(), std::max(0, 11 * 30 - visible));

    // An end report counts only for the row it came from: a late one that names a row by an
    // address a newer row now has is ignored.
    kit::Message ended(hl::MSG_TRANSFER_ENDED);
    ended.AddPointer("pointer", m_window->RowAt(1));
    ended.AddInt64(HTaskView::kSerialField, m_window->RowAt(1)->Serial() + 1000);
    Post(ended);
    EXPECT_EQ(m_window->CountRows(), 11);

    RemoveTask(3);
    ASSERT_EQ(m_window->CountRows(), 10);
    EXPECT_EQ(m_window->RowAt(2)->Task(), 4u);
    EXPECT_EQ(m_window->RowAt(2)->geometry().top(), 60);
    EXPECT_EQ(bar->maximum(), std::max(0, 10 * 30 - visible));
    EXPECT_EQ(m_window->CountFileTrans(), 0);

    Post(kit::Message(MSG_TASK_REMOVE_ALL));
    EXPECT_EQ(m_window->CountRows(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    Post(kit::Message(MSG_UPDATE_TOOLBAR));
    EXPECT_FALSE(m_window->RemoveAction()->isEnabled());
}

TEST_F(TaskWindowTest, WindowTakesTaskRectAndStoresItOnQuit)
{
    m_prefs->SetData("task_rect", kit::Rect{40, 60, 340, 260});
    MakeWindow();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Task"));
    EXPECT_EQ(m_window->geometry(), QRect(40, 60, 300, 200));
    EXPECT_EQ(m_window->minimumWidth(), 300);
    EXPECT_EQ(m_window->maximumWidth(), 300);
    EXPECT_EQ(m_window->RemoveAction()->toolTip(),
              QStringLiteral("Cancel or remove the selected transfer"));

    m_window->resize(300, 320);
    m_window->QuitRequested();
    ASSERT_EQ(m_saved.size(), 1u);
    EXPECT_EQ(m_saved[0], (kit::Rect{40, 60, 340, 380}));
}

TEST_F(TaskWindowTest, ClosingHidesItAndShowTasksBringsItBack)
{
    MakeWindow();
    EXPECT_TRUE(m_window->windowFlags() & Qt::WindowCloseButtonHint);
    struct Close {
        const char* how;
        std::function<void()> act;
    };
    const Close ways[] = {
        {"close button", [&] { m_window->close(); }},
        {"Ctrl+W", [&] { QTest::keyClick(m_window.get(), Qt::Key_W, Qt::ControlModifier); }},
        {"Escape", [&] { QTest::keyClick(m_window.get(), Qt::Key_Escape); }},
    };
    for (const Close& way : ways) {
        m_window->ShowAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get())) << way.how;
        way.act();
        EXPECT_TRUE(m_window->isHidden()) << way.how;
    }
    m_window->showMinimized();
    m_window->ShowAndRaise();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(m_window->isMinimized());
}

}  // namespace

TEST_F(TaskWindowTest, AFolderRowShowsItsItemsAndBytesAndWritesTheTree)
{
    const auto header = [](bool folder, const std::vector<std::string>& levels) {
        std::string body = FakeTransferServer::U16(folder ? 1 : 0) +
                           FakeTransferServer::U16(uint16_t(levels.size()));
        for (const std::string& level : levels) {
            body += std::string(2, '\0') + char(level.size()) + level;
        }
        return FakeTransferServer::U16(uint16_t(body.size())) + body;
    };
    const std::string object = FakeTransferServer::DownloadObject("alpha");
    FakeTransferServer server;
    server.Receive(18)
        .Send(header(true, {"Sub"}))
        .Receive(2)
        .Gate()
        .Send(header(false, {"Sub", "a.txt"}))
        .Receive(2)
        .Send(FakeTransferServer::U32(uint32_t(object.size())) + object)
        .Receive(2)
        .Hold();
    ASSERT_TRUE(server.Start());
    MakeWindow();
    hl::TransferGrant granted = Granted(true, server, "Music", 9);
    granted.kind = hl::GrantKind::FolderDownload;
    granted.items = 2;
    granted.transferSize = 200;
    Post(granted);

    ASSERT_EQ(m_window->CountRows(), 1);
    HTaskView* row = m_window->RowAt(0);
    EXPECT_TRUE(row->IsFolder());
    EXPECT_TRUE(row->HasStarted());
    ASSERT_TRUE(WaitFor([&] { return row->Label() == QStringLiteral("Music/Sub"); }))
        << row->Label().toStdString();
    EXPECT_EQ(row->MaxValue(), 200u);
    EXPECT_TRUE(row->TrailingText().startsWith(QStringLiteral("1/2 items ")))
        << row->TrailingText().toStdString();
    // The folder, where it is on the server (with "/", as the file windows show paths), and
    // how far it has come.
    EXPECT_EQ(row->toolTip(),
              QStringLiteral("Music\nFrom /Files/Music\n1 of 2 items\n0 of 200 bytes"));

    server.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "Music" / "Sub" / "a.txt"), "alpha");
    Settle(50);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(TaskWindowTest, AFolderUploadIsOneRedRowThatSendsTheItemsTheServerAsksFor)
{
    fs::create_directories(m_dir / "Music" / "Sub");
    std::ofstream(m_dir / "Music" / "Sub" / "a.txt") << "alpha";
    // The server makes the folder and holds the file whole already.
    FakeTransferServer server;
    server.Receive(16)
        .Send(FakeTransferServer::U16(3))
        .Receive(12)
        .Send(FakeTransferServer::U16(3))
        .Gate()
        .Receive(20)
        .Send(FakeTransferServer::U16(3))
        .Hold();
    ASSERT_TRUE(server.Start());
    MakeWindow();
    hl::FolderUploadTree tree(m_dir / "Music", 0);
    tree.Walk();
    hl::TransferGrant granted = Granted(false, server, "Music", 9);
    granted.kind = hl::GrantKind::FolderUpload;
    granted.items = uint32_t(tree.Entries().size());
    granted.transferSize = tree.TransferSize();
    granted.entries = tree.Entries();
    granted.leftOut = tree.LeftOutItems();
    Post(granted);

    ASSERT_EQ(m_window->CountRows(), 1);
    HTaskView* row = m_window->RowAt(0);
    EXPECT_TRUE(row->IsFolder());
    EXPECT_TRUE(row->HasStarted()) << "uploads never wait in the local queue";
    ASSERT_TRUE(WaitFor([&] { return row->Label() == QStringLiteral("Music/Sub"); }))
        << row->Label().toStdString();
    EXPECT_EQ(row->BarColor(), QColor(0xFF, 0, 0));
    EXPECT_EQ(row->MaxValue(), tree.TransferSize());
    EXPECT_TRUE(row->TrailingText().startsWith(QStringLiteral("1/2 items ")))
        << row->TrailingText().toStdString();

    server.OpenGate();
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFileTrans() == 0; }));
    ASSERT_TRUE(server.WaitUntilDone());
    const std::string items = FakeTransferServer::U16(10) + FakeTransferServer::U16(1) +
                              FakeTransferServer::U16(1) + std::string(2, '\0') +
                              "\x03"
                              "Sub" +
                              FakeTransferServer::U16(18) + FakeTransferServer::U16(0) +
                              FakeTransferServer::U16(2) + std::string(2, '\0') +
                              "\x03"
                              "Sub" +
                              std::string(2, '\0') +
                              "\x05"
                              "a.txt";
    EXPECT_EQ(server.Received(), Request(9).replace(12, 2, FakeTransferServer::U16(1)) + items);
    Settle(50);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(Alerts(), 0);
}

// What the desktop was asked to open: a test stands in for the file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Take"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public Q_SLOTS:
    void Take(const QUrl& url) { paths << url.toLocalFile(); }
};

// Opens the row's menu as a right click does and picks the entry with this text; false when
// the menu has no such enabled entry.
bool PickFromMenu(HTaskView* row, const QString& text)
{
    bool picked = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || !menu->isVisible()) continue;
            for (QAction* a : menu->actions()) {
                if (QString(a->text()).remove(QLatin1Char('&')) == text && a->isEnabled()) {
                    picked = true;
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            row->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(row, &event);
    return picked;
}

TEST_F(TaskWindowTest, FinishedRowsStayWithOpenAndShowInFolderUntilCleared)
{
    m_prefs->SetData("queue_download", false);
    FakeTransferServer one, two, silent;
    one.ReceiveRequest().Send(FakeTransferServer::DownloadObject("first file")).Hold();
    two.ReceiveRequest().Send(FakeTransferServer::DownloadObject("second")).Hold();
    silent.ReceiveRequest().Hold();
    ASSERT_TRUE(one.Start() && two.Start() && silent.Start());
    MakeWindow();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    Post(Granted(true, one, "one.txt", 1, 0, 101));
    Post(Granted(true, two, "two.txt", 2, 0, 102));
    Post(Granted(true, silent, "silent.bin", 3, 0, 103));
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFinished() == 2; }));
    ASSERT_EQ(m_window->CountRows(), 3);
    HTaskView* first = m_window->RowAt(0);
    HTaskView* running = m_window->RowAt(2);
    EXPECT_TRUE(first->IsFinished());
    EXPECT_EQ(first->TrailingText(), QStringLiteral("Done \u2014 10 bytes"));
    EXPECT_EQ(first->Value(), first->MaxValue());
    EXPECT_TRUE(m_window->ClearAction()->isEnabled());

    // Open and Show in Folder hand the file and its folder to the desktop.
    OpenedUrls opened;
    EXPECT_TRUE(PickFromMenu(first, QStringLiteral("Open")));
    EXPECT_TRUE(PickFromMenu(first, QStringLiteral("Show in Folder")));
    QTest::mouseDClick(first, Qt::LeftButton);
    const QString file = QString::fromStdString((m_dir / "Downloads" / "one.txt").string());
    const QString folder = QString::fromStdString((m_dir / "Downloads").string());
    EXPECT_EQ(opened.paths, (QStringList{file, folder, file}));
    // A running row's menu cancels it, and offers nothing to open.
    EXPECT_FALSE(PickFromMenu(running, QStringLiteral("Open")));
    ASSERT_TRUE(WaitFor([&] { return silent.Accepted(); }));
    EXPECT_TRUE(PickFromMenu(running, QStringLiteral("Cancel Download")));
    ASSERT_TRUE(WaitFor([&] { return m_window->CountRows() == 2; }));
    EXPECT_TRUE(silent.WaitUntilDone() && silent.PeerClosed());

    // The connection going leaves the finished rows; Delete takes one, Clear Finished the rest,
    // and the files stay on disk.
    Post(kit::Message(MSG_TASK_REMOVE_ALL));
    EXPECT_EQ(m_window->CountRows(), 2);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_Delete);
    ASSERT_EQ(m_window->CountRows(), 1);
    EXPECT_TRUE(m_window->RowAt(0)->HasFocusOutline()) << "the focus moves to the next row";
    m_window->ClearAction()->trigger();
    EXPECT_EQ(m_window->CountRows(), 0);
    EXPECT_FALSE(m_window->ClearAction()->isEnabled());
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "one.txt"), "first file");
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "two.txt"), "second");
    EXPECT_EQ(Alerts(), 0);
}

// The list kept in the data folder: a download cut by the quit and a finished one come back
// at the next start, the first paused where its partial file ends, and Resume All asks the
// server for the rest once it is logged in to; the new grant takes the paused row's place.
TEST_F(TaskWindowTest, AQuitKeepsTheListAndResumeAllGoesOnWhereThePartialFileEnds)
{
    m_prefs->SetData("queue_download", false);
    const fs::path list = m_dir / "data" / "Transfers";
    const std::string data = "0123456789";
    FakeTransferServer cut, whole, rest;
    cut.ReceiveRequest()
        .Send(FakeTransferServer::DownloadObjectHead(10) + data.substr(0, 4))
        .Hold();
    whole.ReceiveRequest().Send(FakeTransferServer::DownloadObject("first file")).Hold();
    rest.ReceiveRequest().Send(FakeTransferServer::DownloadObjectHead(6) + data.substr(4)).Hold();
    ASSERT_TRUE(cut.Start() && whole.Start() && rest.Start());
    const hl::TransferServer fake{"127.0.0.1", cut.ControlPort(), "guest", false, "Fake"};

    MakeWindow();
    m_window->KeepListIn(list);
    m_window->SetServer(fake);
    Post(Granted(true, cut, "ten.txt", 7, 0, 100, 10));
    Post(Granted(true, whole, "one.txt", 8, 0, 101));
    ASSERT_TRUE(WaitFor([&] { return m_window->RowAt(0)->Value() == 4; }));
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFinished() == 1; }));
    // Written a moment after the change, without a quit: a program that is killed keeps it.
    ASSERT_TRUE(WaitFor([&] { return hl::TransferList::Load(list).list.size() == 2; }));
    m_window->QuitRequested();
    m_window.reset();
    EXPECT_TRUE(cut.WaitUntilDone());
    ASSERT_EQ(ReadFile(m_dir / "Downloads" / "ten.txt.hpf"), "0123");

    // The next start: paused, with its size and bytes done; the finished one can be opened.
    MakeWindow();
    std::vector<kit::Message> toEngine;
    MessageBridge engine([&](const kit::Message& m) { toEngine.push_back(m); });
    m_window->SetEngine(engine.Messenger());
    m_window->KeepListIn(list);
    ASSERT_EQ(m_window->CountRows(), 2);
    HTaskView* paused = m_window->RowAt(0);
    HTaskView* finished = m_window->RowAt(1);
    EXPECT_EQ(paused->ResumeState(), HTaskView::Resume::Paused);
    EXPECT_EQ(paused->Label(), QStringLiteral("ten.txt"));
    EXPECT_EQ(paused->TrailingText(), QStringLiteral("Paused on Fake \u2014 4 bytes of 10 bytes"));
    EXPECT_EQ(paused->Value(), 4u);
    EXPECT_TRUE(paused->toolTip().contains(QStringLiteral("From /Files/ten.txt\nOn Fake")))
        << paused->toolTip().toStdString();
    EXPECT_TRUE(finished->IsFinished());
    EXPECT_EQ(finished->TrailingText(), QStringLiteral("Done \u2014 10 bytes"));
    EXPECT_EQ(finished->OpenPath().toStdString(), (m_dir / "Downloads" / "one.txt").string());
    EXPECT_EQ(m_window->CountFileTrans(), 0) << "nothing runs";
    EXPECT_FALSE(paused->HasStarted());
    EXPECT_TRUE(m_window->ResumeAllAction()->isEnabled());
    Settle(50);
    EXPECT_FALSE(rest.Accepted());

    // Not logged in to its server: the row waits and the application is asked for it.
    m_window->ResumeAllAction()->trigger();
    EXPECT_EQ(paused->ResumeState(), HTaskView::Resume::Waiting);
    EXPECT_FALSE(m_window->ResumeAllAction()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return CountSeen(HTaskWindow::kServerWanted) == 1; }));
    for (const kit::Message& m : m_appSeen) {
        if (m.what != HTaskWindow::kServerWanted) continue;
        EXPECT_EQ(m.GetString("address"), "127.0.0.1");
        EXPECT_EQ(m.GetInt32("port"), cut.ControlPort());
        EXPECT_EQ(m.GetString("login"), "guest");
    }
    EXPECT_TRUE(toEngine.empty());

    // Logged in: the download is asked for again from where the partial file ends.
    m_window->SetServer(fake);
    ASSERT_TRUE(WaitFor([&] { return toEngine.size() == 1; }));
    const auto* get = toEngine[0].Body<hl::FileGet>();
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->dataOffset, 4u);
    EXPECT_EQ(get->localPath, (m_dir / "Downloads" / "ten.txt").string());
    ASSERT_EQ(get->remote.size(), 2u);
    EXPECT_EQ(get->remote[1].wire, "ten.txt");
    EXPECT_TRUE(HTaskWindow::OwnsTicket(toEngine[0].ticket));
    EXPECT_EQ(paused->ResumeState(), HTaskView::Resume::Asked);

    // As the engine answers: its progress row of the request below, then the grant, which
    // takes the paused row's place above it, then the progress row goes.
    AddTask(102, "Downloading file ...");
    hl::TransferGrant again = Granted(true, rest, "ten.txt", 9, 0, 102, 6);
    again.dataOffset = 4;
    Post(again);
    RemoveTask(102);
    Post(kit::Message::Of(MSG_REQUEST_DONE, hl::RequestDone{102, 202, ""}));
    ASSERT_EQ(m_window->CountRows(), 2) << "the grant took the paused row's place";
    EXPECT_EQ(m_window->RowAt(0)->Type(), HTaskView::kTransferType);
    ASSERT_TRUE(WaitFor([&] { return m_window->CountFinished() == 2; }));
    EXPECT_FALSE(m_window->RowAt(0)->IsPaused());
    EXPECT_EQ(ReadFile(m_dir / "Downloads" / "ten.txt"), data);
    EXPECT_FALSE(fs::exists(m_dir / "Downloads" / "ten.txt.hpf"));
    EXPECT_EQ(rest.Received(), Request(9));
    m_window.reset();
    const auto kept = hl::TransferList::Load(list).list;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].state, hl::SavedTransfer::State::Finished);
    EXPECT_EQ(kept[0].size, 10u);
    EXPECT_EQ(Alerts(), 0);
}

// What may have become of the files meanwhile, and a server that will not go on: the row
// says so and stays; a list file that is no list starts an empty window and is kept aside.
TEST_F(TaskWindowTest, AGonePartialFileStartsOverARefusalPausesAgainAndADamagedListIsSetAside)
{
    const fs::path list = m_dir / "Transfers";
    hl::SavedTransfer download;
    download.server = {"127.0.0.1", 5500, "", false, ""};
    download.remotePath = "Files\\gone.bin";
    download.localPath = (m_dir / "Downloads" / "gone.bin").string();
    download.openPath = download.localPath;
    download.remoteShown = "/Files/gone.bin";
    download.label = "gone.bin";
    download.size = 100;
    download.done = 60;  // its partial file was deleted since
    hl::SavedTransfer upload = download;
    upload.kind = hl::TransferManager::Kind::FileUpload;
    upload.localPath = upload.openPath = (m_dir / "sent.bin").string();
    ASSERT_TRUE(hl::TransferList::Save(list, {download, upload}));

    MakeWindow();
    std::vector<kit::Message> toEngine;
    MessageBridge engine([&](const kit::Message& m) { toEngine.push_back(m); });
    m_window->SetEngine(engine.Messenger());
    m_window->KeepListIn(list);
    ASSERT_EQ(m_window->CountPaused(), 2);
    EXPECT_EQ(Trailing(0),
              QStringLiteral("Paused on 127.0.0.1:5500 \u2014 0 bytes of 100 bytes \u2014 partial "
                             "file gone, starts over"));
    EXPECT_EQ(Trailing(1),
              QStringLiteral("Paused on 127.0.0.1:5500 \u2014 60 bytes of 100 bytes \u2014 "
                             "the file to send is gone"));
    m_window->SetServer(download.server);
    EXPECT_TRUE(PickFromMenu(m_window->RowAt(1), QStringLiteral("Resume")));
    EXPECT_TRUE(WaitFor([&] { return Alerts() == 1; }))
        << "nothing to send: said, and nothing asked of the server";
    EXPECT_TRUE(toEngine.empty());
    // Back where it was: the upload asks the server to go on with the copy it holds.
    std::ofstream(m_dir / "sent.bin") << "the file to send";
    EXPECT_TRUE(PickFromMenu(m_window->RowAt(1), QStringLiteral("Resume")));
    ASSERT_TRUE(WaitFor([&] { return toEngine.size() == 1; }));
    const auto* put = toEngine[0].Body<hl::FilePut>();
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->resume, 1u);
    EXPECT_EQ(put->localPath, upload.localPath);
    toEngine.clear();
    Post(kit::Message(MSG_TASK_REMOVE_ALL));  // the connection went before the grant came
    EXPECT_EQ(m_window->RowAt(1)->ResumeState(), HTaskView::Resume::Waiting);
    EXPECT_EQ(m_window->CountRows(), 2);
    EXPECT_TRUE(PickFromMenu(m_window->RowAt(0), QStringLiteral("Resume")));
    ASSERT_TRUE(WaitFor([&] { return toEngine.size() == 1; }));
    EXPECT_EQ(toEngine[0].Body<hl::FileGet>()->dataOffset, 0u) << "from the start";
    kit::Message refused =
        kit::Message::Of(MSG_REQUEST_DONE, hl::RequestDone{5, 202, "There is no such file."});
    refused.ticket = toEngine[0].ticket;
    Post(refused);
    EXPECT_EQ(m_window->RowAt(0)->ResumeState(), HTaskView::Resume::Paused);
    EXPECT_TRUE(Trailing(0).endsWith(QStringLiteral("the server refused")));
    EXPECT_TRUE(WaitFor([&] { return Alerts() == 2; }));
    // Downloaded anew from the file window: the new transfer takes the paused row's place, so
    // that no two rows ever write one partial file.
    FakeTransferServer again;
    again.ReceiveRequest().Hold();
    ASSERT_TRUE(again.Start());
    hl::TransferGrant fresh = Granted(true, again, "gone.bin", 11, 0, 110, 100);
    fresh.remotePath = download.remotePath;
    Post(fresh);
    ASSERT_EQ(m_window->CountRows(), 2);
    EXPECT_FALSE(m_window->RowAt(0)->IsPaused());
    EXPECT_TRUE(m_window->RowAt(0)->HasStarted());
    // Remove from List takes a paused row out; the list file follows.
    EXPECT_TRUE(PickFromMenu(m_window->RowAt(1), QStringLiteral("Remove from List")));
    EXPECT_EQ(m_window->CountRows(), 1);
    m_window.reset();
    EXPECT_EQ(hl::TransferList::Load(list).list.size(), 1u);

    std::ofstream(list, std::ios::binary | std::ios::trunc) << "{\"kobaltrine_message\":1,\"wh";
    MakeWindow();
    m_window->KeepListIn(list);
    EXPECT_EQ(m_window->CountRows(), 0);
    EXPECT_TRUE(fs::exists(m_dir / "Transfers.damaged"));
    EXPECT_FALSE(m_window->ResumeAllAction()->isEnabled());
    m_window.reset();

    // A download that ended whole as the program quit, before the list heard of it.
    std::ofstream(download.localPath, std::ios::binary) << std::string(100, 'x');
    ASSERT_TRUE(hl::TransferList::Save(list, {download}));
    MakeWindow();
    m_window->KeepListIn(list);
    ASSERT_EQ(m_window->CountRows(), 1);
    EXPECT_TRUE(m_window->RowAt(0)->IsFinished());
    EXPECT_EQ(Trailing(0), QStringLiteral("Done \u2014 100 bytes"));
}

TEST(TaskViewTexts, SizesAndProgressInPlainWords)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 bytes"},        {1, "1 byte"},           {62, "62 bytes"},
                 {1023, "1023 bytes"},  {2560, "2.5 KB"},        {54525952, "52.0 MB"},
                 {536870912, "512 MB"}, {2147483648u, "2.0 GB"}, {104857600, "100 MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(HTaskView::SizeText(s.bytes), QString::fromUtf8(s.text)) << s.bytes;

    const struct {
        uint64_t done, total;
        double seconds;
        const char* text;
    } runs[] = {
        {54525952, 536870912, 20.8, "52.0 MB of 512 MB \u2014 2.5 MB/s \u2014 3 min left"},
        {0, 4096, 3, "0 bytes of 4.0 KB"},      // nothing moved: no speed to tell
        {2048, 4096, 0.1, "2.0 KB of 4.0 KB"},  // too soon to tell
        {2048, 4096, 1, "2.0 KB of 4.0 KB \u2014 2.0 KB/s \u2014 1 s left"},
        {4096, 4096, 2, "4.0 KB of 4.0 KB \u2014 2.0 KB/s"},
        {1048576, 8589934592ull, 1, "1.0 MB of 8.0 GB \u2014 1.0 MB/s \u2014 2 h 16 min left"},
    };
    for (const auto& r : runs)
        EXPECT_EQ(HTaskView::ProgressText(r.done, r.total, r.seconds), QString::fromUtf8(r.text))
            << r.done << " of " << r.total;
}

#include "TaskWindowTest.moc"
