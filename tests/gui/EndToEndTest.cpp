// The real program against the fake server: connect, log in, agreement, chat both ways, a user
// joining and leaving.
#include "app/ChatLogView.h"
#include "app/HApp.h"
#include "app/HUserList.h"
#include "app/HWindow.h"
#include "app/MLTextControl.h"
#include "FakeHotlineServer.h"
#include "kit/FourCC.h"
#include "store/HPrefs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool AgreementShown(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != QStringLiteral("Agreement")) continue;
        for (auto* view : w->findChildren<QTextEdit*>())
            if (view->toPlainText().contains(text)) return true;
    }
    return false;
}

}  // namespace

TEST(EndToEnd, ConnectLoginAgreementChatJoinAndLeave)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-e2e-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::promise<std::string> chatSent;
    std::atomic<bool> bobSeen{false}, done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.serverName = "Town Hall";
        script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice")};
        if (!client->ServeLogin(script)) return;
        client->Send(FakeHotlineConnection::Unsolicited(109).AddText(101, "Be nice\rand welcome"));
        auto chat = client->ReadTransactionOfType(105, std::chrono::seconds(10));
        chatSent.set_value(chat ? std::string(chat->Fields().Text(101)) : "<none>");
        client->Send(FakeHotlineConnection::Unsolicited(106).AddText(101, "\r        alice:  hi there"));
        client->Send(FakeHotlineConnection::Unsolicited(301)
                         .AddInt16(103, 2)
                         .AddInt16(104, 129)
                         .AddInt16(112, 0)
                         .AddText(102, "bob"));
        for (int i = 0; i < 500 && !bobSeen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client->Send(FakeHotlineConnection::Unsolicited(302).AddInt16(103, 2));
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();

        EXPECT_TRUE(WaitFor([&] { return window->windowTitle() == QStringLiteral("Kobaltrine < Town Hall >"); }));
        EXPECT_TRUE(app.IsConnected());
        EXPECT_EQ(app.Login(), "guest");
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 1; }));
        EXPECT_TRUE(WaitFor([] { return AgreementShown(QStringLiteral("Be nice\nand welcome")); }));

        window->ChatInput()->setPlainText(QStringLiteral("hello\nworld"));
        window->MessageReceived(kit::Message(kit::FourCC("CHIC")));
        auto sent = chatSent.get_future();
        EXPECT_TRUE(WaitFor([&] {
            return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            EXPECT_EQ(sent.get(), "hello\rworld") << "line feeds go out as carriage returns";
        }

        EXPECT_TRUE(WaitFor([&] {
            return window->ChatLog()->toPlainText().contains(QStringLiteral("alice:  hi there"));
        }));
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 2; })) << "bob joined";
        bobSeen = true;
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 1; })) << "bob left";
        done = true;
    }
    done = true;
    bobSeen = true;
    serverSide.join();
    fs::remove_all(dir);
}
