// Desktop notifications through the program's seam: which events raise one, when none is
// raised, what a click does, and a session bus that is not there.
#include "FakeHotlineServer.h"
#include "app/DBusNotificationSink.h"
#include "app/HApp.h"
#include "app/HNotifier.h"
#include "app/HWindow.h"
#include "app/NotificationSink.h"
#include "chat/ChatLogView.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/InvitationWindow.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

struct Shown {
    QString summary;
    QString body;
    std::function<void()> clicked;
};

class RecordingSink : public NotificationSink {
public:
    explicit RecordingSink(std::vector<Shown>* seen) : m_seen(seen) {}
    void Show(const QString& summary, const QString& body, std::function<void()> clicked) override
    {
        m_seen->push_back({summary, body, std::move(clicked)});
    }

private:
    std::vector<Shown>* m_seen;
};

bool WaitFor(const std::function<bool()>& done)
{
    return guitest::WaitFor(done, 10000);
}

}  // namespace

TEST(Notifications, MessageInvitationAndNickRaiseOneOnlyWhileTheUserLooksElsewhere)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-notify-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<int> step{0};
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        FakeHotlineConnection::LoginScript script;
        script.users = {FakeHotlineConnection::UserEntry(3, 128, 0, "alice")};
        if (!client || !client->AcceptHandshake() || !client->ServeLogin(script)) return;
        auto message = [&](const char* text) {
            client->Send(FakeHotlineConnection::Unsolicited(104)
                             .AddInt16(103, 3)
                             .AddText(102, "alice")
                             .AddText(101, text));
        };
        auto chat = [&](const char* text) {
            client->Send(FakeHotlineConnection::Unsolicited(106).AddText(101, text));
        };
        // One's own arrival, as a server announces it to everyone: its join line names the nick.
        client->Send(FakeHotlineConnection::Unsolicited(301)
                         .AddInt16(103, 9)
                         .AddInt16(104, 137)
                         .AddInt16(112, 0)
                         .AddText(102, "tester"));
        message("are you <b>there</b>?");
        client->Send(
            FakeHotlineConnection::Unsolicited(113).AddInt32(114, 77).AddInt16(103, 3).AddText(
                102, "alice"));
        // What one says oneself comes back naming one's nick, and is no news.
        chat("\r       tester:  hello, tester here");
        chat("\r        alice:  hey Tester, look");
        chat("\r        alice:  nobody named");
        // Each later round waits for the test to change the conditions.
        for (int round = 1; round <= 2; ++round) {
            for (int i = 0; i < 500 && step < round && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            chat(round == 1 ? "\r        alice:  tester again" : "\r        alice:  tester thrice");
        }
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("showlogin", true);
        std::vector<Shown> seen;
        bool active = false;
        app.Notifier().SetSink(std::make_unique<RecordingSink>(&seen));
        app.Notifier().SetActiveCheck([&] { return active; });
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        auto chatHas = [&](const char* text) {
            return WaitFor(
                [&] { return window->ChatLog()->toPlainText().contains(QString::fromUtf8(text)); });
        };
        ASSERT_TRUE(chatHas("nobody named"));
        EXPECT_TRUE(chatHas("tester has joined")) << "one's own join line shows";
        EXPECT_TRUE(chatHas("tester here"));
        ASSERT_EQ(seen.size(), 3u) << "and raises nothing, with no window active";
        EXPECT_EQ(seen[0].summary, QStringLiteral("Message from alice"));
        EXPECT_EQ(seen[0].body, QStringLiteral("are you <b>there</b>?"))
            << "plain text here; the bus sink escapes it for servers that read markup";
        EXPECT_EQ(seen[1].summary, QStringLiteral("Private chat invitation"));
        EXPECT_EQ(seen[1].body, QStringLiteral("alice invites you to a private chat."));
        EXPECT_EQ(seen[2].summary, QStringLiteral("Your nick in the chat"));
        EXPECT_EQ(seen[2].body, QStringLiteral("alice: hey Tester, look"));

        // A click opens the window the notification is about: the sender's conversation (or
        // message window), the invitation box, the chat the nick was named in.
        const auto front = [] { return QApplication::activeWindow(); };
        seen[0].clicked();
        EXPECT_TRUE(WaitFor([&] {
            QWidget* w = front();
            auto* chat = qobject_cast<HMsgChatWindow*>(w);
            auto* msg = qobject_cast<HMsgWindow*>(w);
            return (chat && chat->Sock() == 3) || (msg && msg->Sock() == 3);
        })) << (front() ? front()->windowTitle().toStdString() : "none");
        seen[1].clicked();
        EXPECT_TRUE(WaitFor([&] {
            auto* box = qobject_cast<InvitationWindow*>(front());
            return box && box->PrivateChatReference() == 77;
        })) << (front() ? front()->windowTitle().toStdString() : "none");
        seen[2].clicked();
        EXPECT_TRUE(WaitFor([&] { return front() == window; }));

        active = true;
        step = 1;
        ASSERT_TRUE(chatHas("tester again"));
        EXPECT_EQ(seen.size(), 3u) << "nothing while the program is in front";

        active = false;
        app.Prefs().SetData("notify", false);
        step = 2;
        ASSERT_TRUE(chatHas("tester thrice"));
        EXPECT_EQ(seen.size(), 3u) << "nothing when notifications are off";
        done = true;
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}

TEST(Notifications, WithoutASessionBusNothingFailsOrWaits)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kobaltrine-bus");
    DBusNotificationSink sink;
    bool clicked = false;
    sink.Show(QStringLiteral("Message from alice"), QStringLiteral("hi"), [&] { clicked = true; });
    guitest::Settle(100);
    EXPECT_FALSE(clicked);
}

// A flood of messages while the user looks elsewhere raises a few notifications, not one each.
TEST(Notifications, AFloodRaisesAFewAtMost)
{
    const fs::path dir =
        fs::temp_directory_path() / ("kob-notify-flood-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("notify", true);
        std::vector<Shown> seen;
        app.Notifier().SetSink(std::make_unique<RecordingSink>(&seen));
        app.Notifier().SetActiveCheck([] { return false; });
        for (int i = 0; i < 200; ++i) {
            app.Notifier().PrivateMessage("flooder" + std::to_string(i), "hi", nullptr);
            app.Notifier().Invitation("flooder", nullptr);
        }
        EXPECT_EQ(seen.size(), HNotifier::kMaxBurst);
    }
    fs::remove_all(dir);
}
