// Finding things in the chat: the find bar over a log marks what is shown and goes through it
// newest first, on into the history kept on disk; through the real program a line said
// yesterday on the same server is found.
#include "FakeHotlineServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatFindBar.h"
#include "chat/ChatLogView.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

// The path depends on the process id alone, so the tests here share it and two of these must not
// be alive at once. Each test declares it first, so it is destroyed last, after the objects that
// use files in it.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("kob-find-" + std::to_string(getpid()));
    TempDir()
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(ChatFind, MatchesAreMarkedAndGoneThroughNewestFirstIntoTheHistory)
{
    TempDir dir;
    HPrefs prefs(HPrefs::kFileName, "kob-find", {}, dir.path);
    QWidget window;
    auto* log = new ChatLogView(prefs, {}, &window);
    log->resize(600, 400);
    window.resize(600, 400);
    std::vector<QString> asked;
    // Stands in for the history on disk and returns the same two lines, newest first, whatever the
    // needle. The test is thus about how the bar walks through results, not about how they are
    // found.
    log->SetHistorySearch([&](const QString& needle, size_t limit) {
        asked.push_back(needle);
        EXPECT_EQ(limit, ChatFindBar::kMostHistoryLines);
        return std::vector<std::string>{"[2027-01-03 21:00:00] bob: an Apple yesterday",
                                        "[2027-01-02 09:00:00] bob: apples, two days ago"};
    });
    // Three of the five contain "apple". Matches are numbered from the top of the log, so pie is
    // 0, APPLE cake is 1 and pineapple is 2.
    for (const char* line : {"alice: apple pie", "bob: nothing here", "carol: APPLE cake",
                             "dave: pineapple", "erin: the end"})
        log->InsertText(std::string("\n") + line);
    window.show();
    // Key presses and focus need a window that is really on the screen, so nothing is typed before
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The key of the whole window opens it, focused.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ChatFindBar* bar = log->FindBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Field()->hasFocus());
    QTest::keyClicks(bar->Field(), QStringLiteral("apple"));
    QTest::keyClick(bar->Field(), Qt::Key_Return);  // runs the search the field waits for
    EXPECT_EQ(bar->MatchCount(), 3) << "whatever the case, inside words too";
    // One extra selection for each match is what marks it in the log.
    EXPECT_EQ(log->extraSelections().size(), 3);
    EXPECT_EQ(asked.back(), QStringLiteral("apple"));
    ASSERT_EQ(bar->HistoryList()->count(), 2);
    EXPECT_FALSE(bar->HistoryList()->isHidden());

    // Newest first: the first Enter went to the last match shown.
    EXPECT_EQ(bar->CurrentMatch(), 2);
    EXPECT_EQ(bar->CurrentText(), QStringLiteral("dave: pineapple"));
    // The status counts from the newest while CurrentMatch() counts from the top, so match 2 of 0
    // to 2 reads as "1 of 3".
    EXPECT_TRUE(bar->Status()->text().startsWith(QStringLiteral("1 of 3")))
        << bar->Status()->text().toStdString();
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    EXPECT_EQ(bar->CurrentText(), QStringLiteral("carol: APPLE cake"));
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    // The Enter before this one reaches match 0, the oldest in the log; this one steps over into
    // the history list.
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    // Past the oldest shown: the history's newest line.
    EXPECT_EQ(bar->CurrentMatch(), -1);
    // While the bar stands in the history, CurrentMatch() is -1 and the list's row tells the place
    // instead.
    EXPECT_EQ(bar->HistoryList()->currentRow(), 0);
    // The text comes without the time stamp that the history line begins with.
    EXPECT_EQ(bar->CurrentText(), QStringLiteral("bob: an Apple yesterday"));
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    EXPECT_EQ(bar->HistoryList()->currentRow(), 1);
    // And back, out of the history into the log.
    QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier);
    // The first step back goes from row 1 to row 0, the second leaves the list for the oldest
    // match in the log.
    QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->CurrentMatch(), 0);
    EXPECT_EQ(bar->CurrentText(), QStringLiteral("alice: apple pie"));

    // A line that comes while the bar is open is found too.
    log->InsertText("\nfrank: apple juice");
    // The bar need not search again within InsertText, so events are turned until it has, for
    // three seconds at most. The new line goes in at the end, so the matches before it keep their
    // numbers.
    ASSERT_TRUE(guitest::WaitFor([&] { return bar->MatchCount() == 4; }, 3000));
    EXPECT_EQ(bar->CurrentText(), QStringLiteral("alice: apple pie")) << "the match gone to stays";

    // Nothing found says so; Escape closes and takes the marks away.
    bar->Field()->setText(QStringLiteral("banana"));
    QTest::keyClick(bar->Field(), Qt::Key_Return);
    EXPECT_EQ(bar->MatchCount(), 0);
    asked.clear();
    QTest::keyClick(bar->Field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(log->extraSelections().isEmpty());
}

TEST(ChatFind, ALineSaidYesterdayOnTheSameServerIsFoundFromTheMainWindow)
{
    TempDir dir;
    fs::create_directories(dir.path / "data");
    {
        // In a block of its own, so this ChatLog is gone before the app opens the same folder.
        ChatLog logs(dir.path / "logs");
        const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
        ASSERT_TRUE(logs.Append("Town Hall", ChatLog::kPublicChat,
                                "\r  alice:  the meeting moved to Thursday", yesterday));
        // The newest line of before comes back dimmed at the chat's top.
        ASSERT_TRUE(logs.Append("Town Hall", ChatLog::kPublicChat,
                                "\r  alice:  no meeting on Thursday after all", yesterday + 60));
        // Contains the word too, but under another server's name, so it must not turn up in the
        // list.
        ASSERT_TRUE(logs.Append("Elsewhere", ChatLog::kPublicChat,
                                "\r  mallory:  Thursday elsewhere", yesterday));
    }
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    // Atomic because the test sets it while the server's thread reads it.
    std::atomic<bool> done{false};
    // Accepting and serving the login block, so they run beside the GUI thread, which has to keep
    // turning events for the client. If a step fails the thread just returns, and the test then
    // fails while waiting for bob's line.
    std::thread serverSide([&] {
        FakeHotlineConnection::LoginScript script;
        script.serverName = "Town Hall";
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake() || !client->ServeLogin(script)) return;
        client->Send(
            FakeHotlineConnection::Unsolicited(106).AddText(101, "\r    bob:  see you Thursday"));
        // Keeps the client object, and with it the connection, alive until the test is done or 500
        // waits of 20 ms, ten seconds, have passed.
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    {
        HApp::Options options{
            dir.path / "config", dir.path / "Bookmarks", dir.path / "data", {}, dir.path / "logs"};
        HApp app(options);
        app.Prefs().SetData("nick", std::string("tester"));
        // One line of before is brought back into the chat, the newest. The older one from alice
        // is left to be found through the history alone.
        app.Prefs().SetData("history_lines", int32_t(1));
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        // Bob's line is sent after the login has been served, so once it shows, the app is logged
        // in to "Town Hall".
        ASSERT_TRUE(guitest::WaitFor(
            [&] { return window->ChatLog()->toPlainText().contains(QStringLiteral("see you")); },
            10000));
        // Named in the menus, with its key.
        QAction* find = window->ChatLog()->FindAction();
        EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        EXPECT_FALSE(find->associatedObjects().size() < 2) << "in the Edit menu as well";
        find->trigger();
        ChatFindBar* bar = window->ChatLog()->FindBar();
        ASSERT_TRUE(bar && bar->isVisible());
        QTest::keyClicks(bar->Field(), QStringLiteral("thursday"));
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        // Alice's "no meeting on Thursday after all" and bob's "see you Thursday"; the lower-case
        // needle matches both.
        EXPECT_EQ(bar->MatchCount(), 2) << "what is shown, the dimmed line of before too";
        // Two lines of this server were logged beforehand. The one already shown in the chat is
        // left out here, so a single row remains.
        ASSERT_EQ(bar->HistoryList()->count(), 1) << "this server's history, once, and no other's";
        EXPECT_TRUE(bar->HistoryList()->item(0)->text().endsWith(
            QStringLiteral("alice:  the meeting moved to Thursday")));
        done = true;
    }
    done = true;
    serverSide.join();
}
