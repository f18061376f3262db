// Coming back by itself, against the fake server, with the waits on a clock the test moves:
// the countdown, tries that fail, the one that gets in with the same login, and the endings
// after which nothing is tried.
#include "FakeHotlineServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HAgreeWindow.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "chat/InvitationWindow.h"
#include "engine/HLProtocol.h"
#include "engine/ReconnectSchedule.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;
using namespace std::chrono_literals;

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    return guitest::WaitFor(done, 10000);
}

struct LoginFields {
    hl::Bytes login;
    std::string nick;
    int64_t icon = -1;
};

LoginFields FieldsOf(const FakeHotlineConnection::LoginSeen& seen)
{
    LoginFields f;
    const auto fields = seen.login.Fields();
    if (const auto* login = fields.Find(105)) f.login = login->data;
    f.nick = std::string(fields.Text(102));
    f.icon = fields.Integer(104, -1);
    return f;
}

// The program over a fresh folder, with its reconnect clock in the test's hands.
struct ReconnectingApp {
    explicit ReconnectingApp(const fs::path& dir)
        : app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"})
    {
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("icon", int32_t(200));
        app.Reconnects().SetRandom([] { return 0.0; });
        app.SetReconnectClock([this] { return now; });
    }
    QString Status() const { return app.MainWindow()->ConnectionLabel()->text(); }
    QString Chat() const { return app.MainWindow()->ChatLog()->toPlainText(); }
    bool StatusSays(const QString& text) const
    {
        return WaitFor([&] { return Status().contains(text); });
    }
    QPushButton* Cancel() const
    {
        return app.MainWindow()->findChild<QPushButton*>(QStringLiteral("cancel_reconnect"));
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1000s;
    HApp app;
};

fs::path FreshDir(const char* name)
{
    const fs::path dir = fs::temp_directory_path() /
                         ("kob-reconnect-" + std::string(name) + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    return dir;
}

}  // namespace

TEST(Reconnect, ALostConnectionComesBackOnTheThirdTryWithTheSameLogin)
{
    const fs::path dir = FreshDir("third");
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> dropNow{false}, done{false};
    std::atomic<int> accepted{0};
    std::mutex lock;
    std::vector<LoginFields> logins;
    std::thread serverSide([&] {
        FakeHotlineConnection::LoginScript script;
        for (int round = 0; round < 4; ++round) {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client) return;
            ++accepted;
            if (round == 1 || round == 2) {
                // A server that is not back yet: the handshake goes unanswered.
                client->ReadHandshake();
                client->Close();
                continue;
            }
            if (!client->AcceptHandshake()) return;
            auto seen = client->ServeLogin(script);
            if (!seen) return;
            {
                std::lock_guard guard(lock);
                logins.push_back(FieldsOf(*seen));
            }
            if (round == 0) {
                client->Send(
                    FakeHotlineConnection::Unsolicited(106).AddText(101, "\r  alice:  before"));
                for (int i = 0; i < 500 && !dropNow; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                client->Close();
                continue;
            }
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    {
        ReconnectingApp r(dir);
        r.app.Start({QStringLiteral("hotline://guest:pw@127.0.0.1:%1/").arg(server.Port())});
        ASSERT_TRUE(WaitFor([&] { return r.Chat().contains(QStringLiteral("alice:  before")); }));
        dropNow = true;

        ASSERT_TRUE(r.StatusSays(QString::fromUtf8("\xE2\x80\x94 reconnecting in 2 s")));
        EXPECT_TRUE(r.Status().startsWith(QStringLiteral("Disconnected: ")))
            << r.Status().toStdString();
        EXPECT_TRUE(r.Chat().contains(QString::fromUtf8("\xE2\x80\x94 reconnecting in 2 s")));
        ASSERT_NE(r.Cancel(), nullptr);
        EXPECT_FALSE(r.Cancel()->isHidden());
        r.now += 1s;
        EXPECT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 1 s")));
        EXPECT_EQ(accepted, 1) << "no try before its time";

        r.now += 1s;  // try 1: no answer
        EXPECT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 4 s")));
        r.now += 4s;  // try 2: no answer
        EXPECT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 8 s")));
        EXPECT_EQ(r.app.Reconnects().Attempts(), 3);
        r.now += 8s;  // try 3 gets in
        EXPECT_TRUE(
            WaitFor([&] { return r.app.IsConnected() && r.Status().startsWith("Connected"); }));
        EXPECT_FALSE(r.app.ReconnectPending());
        EXPECT_TRUE(r.Cancel()->isHidden());
        EXPECT_TRUE(WaitFor([&] {
            return r.Chat().contains(QString::fromUtf8("\xE2\x80\x94 reconnected \xE2\x80\x94"));
        })) << "the chat from before comes back above the mark";
        EXPECT_EQ(accepted, 4);
        std::lock_guard guard(lock);
        ASSERT_EQ(logins.size(), 2u);
        EXPECT_EQ(logins[1].login, logins[0].login);
        EXPECT_EQ(logins[1].nick, "tester");
        EXPECT_EQ(logins[1].icon, 200);
        done = true;
    }
    done = true;
    dropNow = true;
    serverSide.join();
    fs::remove_all(dir);
}

// A server that drops every connection right after the login: each drop counts as a failed
// try, so the waits grow; a connection that lasts a minute starts them over for the next loss.
TEST(Reconnect, DropsRightAfterTheLoginWaitLongerEachTimeUntilAConnectionLasts)
{
    const fs::path dir = FreshDir("storm");
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> dropNow{false}, done{false};
    std::atomic<int> accepted{0};
    std::thread serverSide([&] {
        for (int round = 0; round < 5; ++round) {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
            ++accepted;
            const std::atomic<bool>& until = round == 3 ? dropNow : done;
            if (round >= 3) {
                for (int i = 0; i < 500 && !until; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            client->Close();
        }
    });
    // The server's side ends and is waited for however the test ends.
    struct Ending {
        std::atomic<bool>& done;
        std::atomic<bool>& dropNow;
        std::thread& thread;
        ~Ending()
        {
            done = true;
            dropNow = true;
            if (thread.joinable()) thread.join();
        }
    } ending{done, dropNow, serverSide};
    {
        ReconnectingApp r(dir);
        r.app.Start({QStringLiteral("hotline://guest:pw@127.0.0.1:%1/").arg(server.Port())});
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
        r.now += 2s;
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 4 s")));
        EXPECT_EQ(accepted, 2);
        r.now += 4s;
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 8 s")));
        r.now += 8s;
        ASSERT_TRUE(
            WaitFor([&] { return r.app.IsConnected() && r.Status().startsWith("Connected"); }));
        EXPECT_EQ(accepted, 4);
        // This one lasts: the next loss is a first one again, and its try gets in.
        r.now += ReconnectSchedule::kSteadyConnection + 1s;
        dropNow = true;
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
        EXPECT_EQ(r.app.Reconnects().Attempts(), 1);
        r.now += 2s;
        EXPECT_TRUE(
            WaitFor([&] { return r.app.IsConnected() && r.Status().startsWith("Connected"); }));
        EXPECT_EQ(accepted, 5);
        done = true;
    }
    done = true;
    dropNow = true;
    serverSide.join();
    fs::remove_all(dir);
}

TEST(Reconnect, NothingIsTriedAfterAKickARefusedLoginOrACancel)
{
    enum class Ending { Kick, RefusedOnRetry, RefusedFirst, Cancel };
    const struct {
        Ending ending;
        const char* name;
        const char* notice;  // what the chat says at the end, or null
    } cases[] = {
        {Ending::Kick, "kick", "Not reconnecting: the server sent this user away."},
        {Ending::RefusedOnRetry, "refused", "Reconnecting stopped: the server refused the login."},
        {Ending::RefusedFirst, "first", nullptr},
        {Ending::Cancel, "cancel", "Reconnecting cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshDir(c.name);
        kobtest::FakeHotlineServer server;
        ASSERT_TRUE(server.Start());
        std::atomic<bool> done{false};
        std::atomic<int> accepted{0};
        std::thread serverSide([&] {
            for (int round = 0; round < 2; ++round) {
                auto client = server.Accept(std::chrono::seconds(round == 0 ? 10 : 3));
                if (!client || !client->AcceptHandshake()) return;
                ++accepted;
                FakeHotlineConnection::LoginScript script;
                const bool refuse = (c.ending == Ending::RefusedFirst && round == 0) ||
                                    (c.ending == Ending::RefusedOnRetry && round == 1);
                if (refuse) {
                    script.loginError = 1;
                    script.errorText = "Wrong password.";
                }
                if (!client->ServeLogin(script) || refuse) {
                    client->Close();
                    return;
                }
                if (c.ending == Ending::Kick)
                    client->Send(FakeHotlineConnection::Unsolicited(104).AddText(
                        101, "You have been kicked by the admin."));
                client->Close();
            }
        });
        {
            ReconnectingApp r(dir);
            r.app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
            ASSERT_TRUE(
                WaitFor([&] { return accepted >= 1 && r.Status().startsWith("Disconnected"); }));
            if (c.ending == Ending::RefusedOnRetry) {
                ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
                r.now += 2s;
                ASSERT_TRUE(WaitFor([&] { return accepted == 2 && r.Chat().contains(c.notice); }));
            }
            if (c.ending == Ending::Cancel) {
                ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
                r.Cancel()->click();
                EXPECT_TRUE(WaitFor([&] { return r.Chat().contains(c.notice); }));
                EXPECT_TRUE(r.Cancel()->isHidden());
                r.now += 10s;
                guitest::Settle(600);  // a pulse or more with the time well past
            }
            if (c.notice)
                EXPECT_TRUE(WaitFor([&] { return r.Chat().contains(c.notice); }));
            else
                EXPECT_FALSE(r.Chat().contains(QStringLiteral("reconnecting")));
            EXPECT_FALSE(r.app.ReconnectPending());
            EXPECT_EQ(accepted, c.ending == Ending::RefusedOnRetry ? 2 : 1);
        }
        done = true;
        serverSide.join();
        fs::remove_all(dir);
    }
}

namespace {

// The visible top-level widget of type T, or null.
template <class T>
T* Shown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// The "Agree" button of an agreement on show (other tests leave server messages open).
QPushButton* AgreeButton()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* agreement = qobject_cast<HAgreeWindow*>(w);
        if (!agreement || !agreement->isVisible()) continue;
        if (auto* b = agreement->findChild<QPushButton*>(QStringLiteral("agree"))) return b;
    }
    return nullptr;
}

}  // namespace

// Three connections to one server: the first shows the agreement and opens a room; the next,
// after a drop, keeps the chat, agrees to the same text by itself and takes the room up again;
// the last meets a new agreement, which is shown, and a server that no longer has the room.
TEST(Reconnect, TheChatStaysTheSameAgreementIsNotAskedAgainAndRoomsAreRejoined)
{
    const fs::path dir = FreshDir("rooms");
    const QRegularExpression kFromDisk(QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\d "));
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<int> dropAfter{-1}, joinsSeen{0}, agreedSeen{0};
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        FakeHotlineConnection::LoginScript script;
        for (int round = 0; round < 3; ++round) {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin(script)) return;
            client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT)
                             .AddText(hl::FIELD_DATA, round < 2 ? "Rules A" : "Rules B"));
            if (!client->ReadTransactionOfType(hl::TRAN_AGREED, 10s)) return;
            ++agreedSeen;
            if (round == 0) {
                client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_INVITE)
                                 .AddInt32(hl::FIELD_CHAT_REF, 77)
                                 .AddInt16(hl::FIELD_USER_ID, 5)
                                 .AddText(hl::FIELD_NICK, "alice"));
            }
            auto join = client->ReadTransactionOfType(hl::TRAN_CHAT_JOIN, 10s);
            if (!join) return;
            ++joinsSeen;
            if (join->Fields().Integer(hl::FIELD_CHAT_REF, 0) != 77) return;
            if (round < 2) {
                client->Send(FakeHotlineConnection::Reply(join->Id())
                                 .AddBytes(hl::FIELD_USER_ENTRY,
                                           FakeHotlineConnection::UserEntry(5, 128, 0, "alice"))
                                 .AddBytes(hl::FIELD_USER_ENTRY,
                                           FakeHotlineConnection::UserEntry(9, 128, 0, "tester")));
                client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt32(hl::FIELD_CHAT_REF, 77)
                                 .AddText(hl::FIELD_DATA, round == 0
                                                              ? "\r     alice:  hello room"
                                                              : "\r     alice:  welcome back"));
            } else {
                client->Send(FakeHotlineConnection::Reply(join->Id(), 1)
                                 .AddText(hl::FIELD_ERROR_TEXT, "Invalid chat."));
            }
            for (int i = 0; i < 500 && dropAfter < round && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done) return;
            client->Close();
        }
    });
    // A failed assertion returns early: the server's thread still ends and is joined.
    struct Joiner {
        std::thread& thread;
        std::atomic<bool>& done;
        ~Joiner()
        {
            done = true;
            thread.join();
        }
    } joiner{serverSide, done};

    {
        ReconnectingApp r(dir);
        r.app.Start({QStringLiteral("hotline://guest:pw@127.0.0.1:%1/").arg(server.Port())});
        ASSERT_TRUE(WaitFor([] { return AgreeButton() != nullptr; }));
        AgreeButton()->click();
        ASSERT_TRUE(WaitFor([] { return Shown<InvitationWindow>() != nullptr; }));
        Shown<InvitationWindow>()->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        ASSERT_TRUE(WaitFor([&] {
            auto rooms = r.app.PrvChatWindows();
            return rooms.size() == 1 &&
                   rooms[0]->ChatLog()->toPlainText().contains(QStringLiteral("hello room"));
        }));
        QPointer<HPrvChatWindow> room = r.app.PrvChatWindows()[0];

        // Dropped: the room goes offline; the reconnect keeps the chat and the room comes back.
        dropAfter = 0;
        ASSERT_TRUE(WaitFor([&] { return !room->IsOnline(); }));
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
        r.now += 2s;
        ASSERT_TRUE(WaitFor([&] { return agreedSeen == 2; }))
            << "the same agreement is answered without asking";
        EXPECT_EQ(AgreeButton(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return room && room->IsOnline(); }))
            << "the room is joined again";
        ASSERT_TRUE(WaitFor([&] {
            return room->ChatLog()->toPlainText().contains(QStringLiteral("welcome back"));
        }));
        const QString roomLog = room->ChatLog()->toPlainText();
        EXPECT_TRUE(roomLog.contains(QStringLiteral("hello room"))) << "what was said stays";
        EXPECT_TRUE(roomLog.contains(QStringLiteral("Back in the room")));
        EXPECT_FALSE(room->Input()->isReadOnly());
        EXPECT_EQ(room->MemberList()->count(), 2);
        EXPECT_EQ(r.app.PrvChatWindows().size(), 1u) << "no second window for the same room";
        EXPECT_TRUE(WaitFor([&] {
            return r.Chat().contains(QString::fromUtf8("\xE2\x80\x94 reconnected \xE2\x80\x94"));
        }));
        EXPECT_TRUE(r.Chat().contains(QStringLiteral("Reconnecting (try 1)")))
            << "the try's notice stays in the chat";
        // Nothing is read back from disk into a chat that was kept: no stamped history lines.
        EXPECT_FALSE(r.Chat().contains(kFromDisk)) << r.Chat().toStdString();

        // Dropped again, after a connection that lasted (so the waits start over): a new
        // agreement is shown, and the server no longer lets the user into the room.
        r.now += ReconnectSchedule::kSteadyConnection + 1s;
        dropAfter = 1;
        ASSERT_TRUE(WaitFor([&] { return !room->IsOnline(); }));
        ASSERT_TRUE(r.StatusSays(QStringLiteral("reconnecting in 2 s")));
        r.now += 2s;
        ASSERT_TRUE(WaitFor([] { return AgreeButton() != nullptr; }))
            << "a changed agreement is asked again";
        EXPECT_EQ(joinsSeen, 2) << "no rejoin before the agreement is answered";
        AgreeButton()->click();
        ASSERT_TRUE(WaitFor([&] {
            return room->ChatLog()->toPlainText().contains(
                QStringLiteral("Not back in the room: the server says \"Invalid chat.\""));
        }));
        EXPECT_FALSE(room->IsOnline());
        EXPECT_TRUE(r.app.PrvChatWindows().empty());
        EXPECT_TRUE(r.Chat().contains(QStringLiteral("Reconnecting (try 1)")));
        EXPECT_FALSE(r.Chat().contains(kFromDisk)) << r.Chat().toStdString();

        // The room's lines are kept on disk as the public chat and conversations are.
        const fs::path roomFile = r.app.ChatLogs().FileFor(
            r.app.HistoryServer(), ChatLog::RoomConversation(77), std::time(nullptr));
        // Lines are written within a second of being said.
        std::string kept;
        EXPECT_TRUE(WaitFor([&] {
            std::ifstream in(roomFile);
            kept.assign(std::istreambuf_iterator<char>(in), {});
            return kept.find("alice:  hello room") != std::string::npos &&
                   kept.find("alice:  welcome back") != std::string::npos;
        })) << roomFile
            << "\n"
            << kept;
        done = true;
    }
    fs::remove_all(dir);
}
