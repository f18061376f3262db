// The program against servers as real ones behave: a refused login shows one alert, a failed
// connect says why, a later server's agreement is answered from its window, and chat ids past
// 2^31 find their rooms.
#include "FakeHotlineServer.h"
#include "FakeServerQuirks.h"
#include "app/HApp.h"
#include "chat/HAgreeWindow.h"
#include "chat/HPrvChatWindow.h"
#include "dialogs/HConnectWindow.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PrivateChatMessages.h"
#include "store/HPrefs.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

class LoginAndAgreementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int serial = 0;
        m_dir = fs::temp_directory_path() /
                ("kob-later-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) || qobject_cast<HAgreeWindow*>(w) ||
                qobject_cast<HConnectWindow*>(w))
                delete w;
        fs::remove_all(m_dir);
    }

    HApp::Options Options() const
    {
        return {m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}};
    }
    QString Address() const
    {
        return QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(m_server.Port());
    }

    static std::vector<QMessageBox*> Alerts()
    {
        std::vector<QMessageBox*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown.push_back(box);
        return shown;
    }

    static HConnectWindow* ConnectWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<HConnectWindow*>(w); c && c->isVisible()) return c;
        return nullptr;
    }
    static QString Field(QWidget* window, const char* name)
    {
        auto* line = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        return line ? line->text() : QStringLiteral("<none>");
    }
    static bool Checked(QWidget* window, const char* name)
    {
        auto* box = window->findChild<QCheckBox*>(QString::fromLatin1(name));
        return box && box->isChecked();
    }

    static HAgreeWindow* AgreementWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<HAgreeWindow*>(w); a && a->isVisible()) return a;
        return nullptr;
    }

    fs::path m_dir;
    kobtest::FakeHotlineServer m_server;
};

TEST_F(LoginAndAgreementTest, WrongPasswordShowsOneAlertWithTheServersText)
{
    auto serverSide = std::async(std::launch::async, [this] {
        auto client = m_server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return false;
        auto login = client->ReadTransactionOfType(hl::TRAN_LOGIN);
        return login && kobtest::RefuseLoginAndClose(*client, *login, "Incorrect login.");
    });
    HApp app(Options());
    app.Start({QStringLiteral("hotline://guest:wrong@127.0.0.1:%1/").arg(m_server.Port())});
    EXPECT_TRUE(guitest::WaitFor([] { return !Alerts().empty(); }, 10000));
    EXPECT_TRUE(serverSide.get());
    // The close that follows the refusal is seen before the engine lets go of the connection.
    EXPECT_TRUE(guitest::WaitFor([&] { return !app.IsConnected(); }, 10000));
    guitest::Settle(100);
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u) << "a second alert for the close after the refusal";
    // The server's words as they came, in the program's frame.
    EXPECT_EQ(alerts.front()->windowTitle(), QStringLiteral("Login Refused"));
    EXPECT_EQ(alerts.front()->text(),
              QStringLiteral("The server refused the login:\n\nIncorrect login."));

    // Once the alert is read, the connect window holds the address given on the command line,
    // the keyboard in the password.
    EXPECT_FALSE(ConnectWindow()) << "not over the alert that says why";
    alerts.front()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(guitest::WaitFor([] { return ConnectWindow() != nullptr; }));
    HConnectWindow* again = ConnectWindow();
    EXPECT_EQ(Field(again, "address"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Field(again, "port"), QString::number(m_server.Port()));
    EXPECT_EQ(Field(again, "login"), QStringLiteral("guest"));
    auto* password = again->findChild<QLineEdit*>(QStringLiteral("password"));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->text().size(), 5) << "five masks for \"wrong\"";
    EXPECT_EQ(again->focusWidget(), password);
}

TEST_F(LoginAndAgreementTest, FailedConnectSaysWhatFailedAndWhy)
{
    const uint16_t port = m_server.Port();
    m_server.Stop();
    HApp app(Options());
    app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(port)});
    ASSERT_TRUE(guitest::WaitFor([] { return !Alerts().empty(); }, 10000));
    // Worded from what happened; the engine's account (where, the system's reason) below.
    EXPECT_EQ(Alerts().front()->text(), QStringLiteral("Could not connect to the server."));
    EXPECT_EQ(Alerts().front()->informativeText(),
              QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused").arg(port));

    Alerts().front()->button(QMessageBox::Ok)->click();

    // Typed into the connect window: it comes back as it was, the keyboard in the address.
    ASSERT_TRUE(guitest::WaitFor([] { return ConnectWindow() != nullptr; }));
    HConnectWindow* typed = ConnectWindow();
    typed->SetAddress("127.0.0.1");
    typed->SetPort(std::to_string(port));
    typed->SetLogin("admin");
    typed->SetPassword("pw");
    typed->SetTls(true);
    typed->SetKeepHistory(false);
    typed->MessageReceived(kit::Message(HConnectWindow::MSG_CONNECT));
    ASSERT_TRUE(guitest::WaitFor([] { return !ConnectWindow() && !Alerts().empty(); }, 10000));
    Alerts().front()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(guitest::WaitFor([] { return ConnectWindow() != nullptr; }));
    HConnectWindow* again = ConnectWindow();
    EXPECT_EQ(Field(again, "address"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Field(again, "port"), QString::number(port));
    EXPECT_EQ(Field(again, "login"), QStringLiteral("admin"));
    EXPECT_EQ(Field(again, "password").size(), 2);
    EXPECT_TRUE(Checked(again, "tls"));
    EXPECT_FALSE(Checked(again, "keep_history"));
    EXPECT_EQ(again->focusWidget(), again->findChild<QLineEdit*>(QStringLiteral("address")));
}

TEST_F(LoginAndAgreementTest, AgreementWindowAnswersTheServer)
{
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "Agree" : "Disagree");
        std::atomic<bool> answered{false}, release{false};
        auto serverSide = std::async(std::launch::async, [this, &answered, &release, agree] {
            auto client = m_server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake()) return std::string("no client");
            FakeHotlineConnection::LoginScript script;
            script.version = 197;
            if (!client->ServeLogin(script)) return std::string("no login");
            if (!kobtest::SendAgreement(*client, "Be nice.")) return std::string("not sent");
            std::string result;
            if (agree) {
                auto agreed =
                    client->ReadTransactionOfType(hl::TRAN_AGREED, std::chrono::seconds(10));
                result = agreed ? agreed->Fields().Text(hl::FIELD_NICK) : "no 121";
            } else {
                result = client->WaitForClientClose(std::chrono::seconds(10)) ? "closed" : "open";
            }
            answered = true;
            // The connection stays up until the program has been looked at.
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return result;
        });
        HApp app(Options());
        app.Prefs().SetData("nick", std::string("tester"));
        app.Start({Address()});
        ASSERT_TRUE(guitest::WaitFor([] { return AgreementWindow() != nullptr; }, 10000));
        HAgreeWindow* window = AgreementWindow();
        auto* button = window->findChild<QPushButton*>(agree ? QStringLiteral("agree")
                                                             : QStringLiteral("disagree"));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(guitest::WaitFor([&] { return answered.load(); }, 10000));
        guitest::Settle(50);
        EXPECT_EQ(app.IsConnected(), agree);
        EXPECT_TRUE(Alerts().empty());
        release = true;
        EXPECT_EQ(serverSide.get(), agree ? "tester" : "closed");
    }
}

// One real server picks random chat ids: they are unsigned 32-bit all the way to the window.
TEST_F(LoginAndAgreementTest, PrivateChatIdsAboveTwoToThe31FindTheirRoom)
{
    constexpr uint32_t kRoom = 3550880145u;
    HApp app(Options());
    app.Start();
    const kit::Message joined = kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{kRoom});
    app.MessageReceived(joined);
    ASSERT_EQ(app.PrvChatWindows().size(), 1u);
    HPrvChatWindow* room = app.PrvChatWindows().front();
    EXPECT_EQ(room->PrivateChatReference(), kRoom);
    // A second join of the same room brings that window forward instead of opening another.
    app.MessageReceived(joined);
    EXPECT_EQ(app.PrvChatWindows().size(), 1u);
    delete room;
}

}  // namespace
