// The real program against a server that floods it with pushes: messages from the server,
// private messages from ever new senders, invitations, joins and chat. Each kind opens a few
// windows at most, keeps what it shows bounded, and the program still takes the keyboard.
#include "FakeHotlineServer.h"
#include "FakeLyingServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HAgreeWindow.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/URLTextView.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextDocument>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;
using kobtest::PushKind;

namespace {

// Counts by title prefix because some titles carry more after it, such as the sender behind
// "Private message from:". Hidden windows are left out.
int CountWindows(const QString& titlePrefix)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle().startsWith(titlePrefix);
    return n;
}

// Stops at the first visible window with that exact title. The result is null when there is none,
// and also when the window found is not an HAgreeWindow, so callers have to check it.
HAgreeWindow* ServerMessages()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Administrator message"))
            return qobject_cast<HAgreeWindow*>(w);
    return nullptr;
}

// One kind of flood and what it may leave behind. The count is also the number of the last push,
// so PushText(count) is the text looked for at the end.
struct FloodCase {
    const char* name;
    PushKind kind;
    size_t count;
    bool msgchat;
    const char* windows;  // the title of the windows the pushes open
    int mostWindows;
    const char* inChat;  // what the chat shows of the last push; null: nothing
};

class PushFloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(PushFloodTest, OpensAFewWindowsAtMostAndTheProgramStillTakesTheKeyboard)
{
    const FloodCase& c = GetParam();
    // The case name and process id keep cases and parallel runs apart. Leftovers under the same
    // name are removed first, so old settings or logs cannot affect the result.
    const fs::path dir =
        fs::temp_directory_path() / ("kob-flood-" + std::string(c.name) + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
        if (!kobtest::SendPushFlood(*client, c.kind, c.count)) return;
        // Sent on the same connection after the flood, so once the chat shows it the program has
        // read all the pushes before it.
        client->Send(FakeHotlineConnection::Unsolicited(106).AddText(101, "\rserver: the end"));
        // Holds the connection open for up to 1500 x 20 ms, 30 seconds, so that the checks run
        // against a live connection. Setting done ends the wait within about one step.
        for (int i = 0; i < 1500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    // The server's side ends and is waited for however the test ends.
    struct Ending {
        std::atomic<bool>& done;
        std::thread& thread;
        // A failed ASSERT returns from the test at once, and destroying a thread that is still
        // joinable would terminate the process. This object is declared after the thread, so it is
        // destroyed first and joins it. After a normal end the thread is already joined and
        // nothing is left to do.
        ~Ending()
        {
            done = true;
            if (thread.joinable()) thread.join();
        }
    } ending{done, serverSide};
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"});
        // Set before Start, so it holds from the first push. It is the one setting in which the
        // two private message cases differ: with it on, "Message Chat:" windows are expected
        // instead of "Private message from:" ones.
        app.Prefs().SetData("msgchat", c.msgchat);
        app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        ASSERT_TRUE(guitest::WaitFor(
            [&] { return window->ChatLog()->toPlainText().contains(QStringLiteral("the end")); },
            30000))
            << "the flood was not through in time";
        // Conversations open a turn after their line, which may come after the end's.
        EXPECT_TRUE(guitest::WaitFor([&] {
            // At least one window has to appear, or the upper limit below would also pass when
            // nothing opened at all. A row with a limit of 0 passes here at once.
            return CountWindows(QString::fromLatin1(c.windows)) >= (c.mostWindows > 0 ? 1 : 0);
        })) << "no window opened";
        EXPECT_LE(CountWindows(QString::fromLatin1(c.windows)), c.mostWindows);
        // Counts hidden top-level widgets too, which CountWindows leaves out, so windows that are
        // closed but never freed show up here.
        EXPECT_LE(QApplication::topLevelWidgets().size(), 80);
        const QString last = QString::fromStdString(kobtest::PushText(c.count));
        if (c.inChat) {
            // Conversations open a turn later: what they do not open follows the end.
            EXPECT_TRUE(guitest::WaitFor(
                [&] {
                    return window->ChatLog()->toPlainText().contains(QString::fromLatin1(c.inChat) +
                                                                     last);
                },
                10000))
                << window->ChatLog()->toPlainText().right(300).toStdString();
        }
        // Allows a tenth over the preference plus one block: a setting of 1000 lines gives 1000 *
        // 11 / 10 + 1 = 1101.
        EXPECT_LE(window->ChatLog()->document()->blockCount(),
                  app.Prefs().GetInt32("chat_scrollback_lines") * 11 / 10 + 1);
        if (c.kind == PushKind::ServerMessage) {
            HAgreeWindow* messages = ServerMessages();
            ASSERT_NE(messages, nullptr);
            // Messages may still be queued when the end shows in the chat. The text is compared
            // once the queue is empty, when the last push has to be in it.
            ASSERT_TRUE(guitest::WaitFor([&] { return messages->WaitingMessages() == 0; }));
            const QTextDocument* text = messages->View()->document();
            EXPECT_LE(text->characterCount(), HAgreeWindow::kMaxCharacters);
            EXPECT_TRUE(text->toPlainText().endsWith(last + QStringLiteral("\n"))) << "newest last";
            // The newline closes the search text, so a later push whose text merely begins like
            // the first one is not taken for it.
            EXPECT_FALSE(
                text->toPlainText().contains(QString::fromStdString(kobtest::PushText(1) + "\n")))
                << "the oldest left";
        }
        if (c.kind == PushKind::Join) {
            // Joins are not cut down like windows or chat lines: all the users must be listed. It
            // is a lower bound, since the list may hold others as well.
            EXPECT_GE(window->UserList()->CountItems(), int(c.count));
        }
        // Still answering: typed keys land in the chat input at once.
        window->activateWindow();
        window->ChatInput()->setFocus();
        // The text is compared right after the keys without a wait, so input that lags behind
        // fails.
        QTest::keyClicks(window->ChatInput(), QStringLiteral("still here"));
        EXPECT_EQ(window->ChatInput()->toPlainText(), QStringLiteral("still here"));
        done = true;
        // The tests share one process, and CountWindows looks at all its windows, so any left open
        // here could count against a later case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window) w->close();
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}

// The names become test names and folder names, so they stay plain letters. The sender numbers in
// the chat texts follow the counts: changing 3000 or 20000 means changing "flooder3000" or
// "flooder20000" too.
INSTANTIATE_TEST_SUITE_P(
    Pushes, PushFloodTest,
    ::testing::Values(FloodCase{"ServerMessages", PushKind::ServerMessage, 12000, false,
                                "Administrator message", 1, nullptr},
                      FloodCase{"MessageWindows", PushKind::PrivateMessage, 3000, false,
                                "Private message from:", int(HWindow::kMaxMessageWindows),
                                "Private message from flooder3000: "},
                      FloodCase{"Conversations", PushKind::PrivateMessage, 3000, true,
                                "Message Chat:", int(HWindow::kMaxConversationsForMessages),
                                "Private message from flooder3000: "},
                      FloodCase{"Invitations", PushKind::Invitation, 3000, false, "Invitation",
                                int(HApp::kMaxInvitations), nullptr},
                      FloodCase{"Joins", PushKind::Join, 3000, false, "Kobaltrine", 1, nullptr},
                      FloodCase{"Chat", PushKind::Chat, 20000, false, "Kobaltrine", 1,
                                "flooder20000: "}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

}  // namespace
