// The program against a fake server of the later protocol: action lines both ways, broadcasts,
// the user's access bits on the commands, and an administrator's accounts and broadcast.

#include "FakeAccounts.h"
#include "FakeHotlineServer.h"
#include "accounts/HAccountEditor.h"
#include "accounts/HAccountsWindow.h"
#include "accounts/HBroadcastWindow.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "engine/HLProtocol.h"
#include "kit/FourCC.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;
using Transaction = FakeHotlineConnection::Transaction;

namespace {

class LaterServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-later-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        ASSERT_TRUE(server.Start());
        app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        app->Prefs().SetData("nick", std::string("tester"));
    }
    void TearDown() override
    {
        app.reset();
        client.reset();
        fs::remove_all(m_dir);
    }

    // Runs work on a thread of its own while the windows go on, and gives its result.
    template <class Work>
    auto WhileWindowsRun(Work work) -> decltype(work())
    {
        auto result = std::async(std::launch::async, std::move(work));
        guitest::WaitFor(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10000);
        return result.get();
    }

    // Connects the program and logs it in with alice (1) and bob (2, with bobFlags) on the
    // server.
    void Connect(uint16_t bobFlags = 0)
    {
        app->Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        client = WhileWindowsRun([this, bobFlags]() -> std::unique_ptr<FakeHotlineConnection> {
            auto c = server.Accept();
            if (!c || !c->AcceptHandshake()) return nullptr;
            FakeHotlineConnection::LoginScript script;
            script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice"),
                            FakeHotlineConnection::UserEntry(2, 129, bobFlags, "bob")};
            if (!c->ServeLogin(script)) return nullptr;
            return c;
        });
        ASSERT_TRUE(client);
        ASSERT_TRUE(guitest::WaitFor([this] { return Window()->UserList()->CountItems() == 2; }));
    }

    std::optional<Transaction> Read(uint16_t type)
    {
        return WhileWindowsRun([this, type] { return client->ReadTransactionOfType(type); });
    }

    HWindow* Window() const { return app->MainWindow(); }
    QString Log() const { return Window()->ChatLog()->toPlainText(); }

    static QWidget* ShownWindow(const QString& title)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) return w;
        return nullptr;
    }

    QAction* Command(MainCommand command, CommandPlace place = CommandPlace::Menu) const
    {
        return Window()->Action(command, place);
    }
    void SelectBob()
    {
        Window()->UserList()->setCurrentRow(1);
        Window()->UpdateCommandStates();
    }
    // A visible alert with this text.
    static bool AlertShown(const QString& text)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->text() == text) return true;
        }
        return false;
    }

    fs::path m_dir;
    kobtest::FakeHotlineServer server;
    std::unique_ptr<HApp> app;
    std::unique_ptr<FakeHotlineConnection> client;
};

TEST_F(LaterServerTest, ActionLinesGoOutWithOptionOneAndComeInWithTheSendersNick)
{
    Connect();
    Window()->ChatInput()->setPlainText(QStringLiteral("/me waves"));
    Window()->MessageReceived(kit::Message(kit::FourCC("CHIC")));
    auto sent = Read(hl::TRAN_CHAT_SEND);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Fields().Integer(hl::FIELD_CHAT_OPTIONS), 1u);
    EXPECT_EQ(sent->Fields().Text(hl::FIELD_DATA), "waves");

    // A server that passes the option on names the sender by id or by nick; one that writes
    // the line itself is shown as it wrote it.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_CHAT_OPTIONS, 1)
                                 .AddInt16(hl::FIELD_USER_ID, 1)
                                 .AddText(hl::FIELD_DATA, "dances")));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_CHAT_OPTIONS, 1)
                                 .AddText(hl::FIELD_NICK, "carol")
                                 .AddText(hl::FIELD_DATA, "sings")));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_CHAT_OPTIONS, 1)
                                 .AddText(hl::FIELD_DATA, "\r*** bob bows")));
    ASSERT_TRUE(guitest::WaitFor([this] { return Log().contains(QStringLiteral("bows")); }));
    EXPECT_EQ(Log(), QStringLiteral("\n*** alice dances\n*** carol sings\n*** bob bows"));
}

TEST_F(LaterServerTest, ABroadcastOpensTheAdministratorMessage)
{
    Connect();
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_BROADCAST)
                                 .AddText(hl::FIELD_DATA, "Server restarts\rat noon.")));
    QWidget* shown = nullptr;
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return (shown = ShownWindow(QStringLiteral("Administrator message"))) != nullptr; }));
    const auto views = shown->findChildren<QTextEdit*>();
    ASSERT_FALSE(views.isEmpty());
    EXPECT_TRUE(views.front()->toPlainText().contains(QStringLiteral("Server restarts\nat noon.")));
    EXPECT_FALSE(Log().contains(QStringLiteral("restarts"))) << "not a chat line";
}

TEST_F(LaterServerTest, UserAccessDisablesTheKickButtonAndSaysWhy)
{
    Connect();
    SelectBob();
    // A server that sends no access bits keeps everything enabled.
    using enum MainCommand;
    const auto toolbar = CommandPlace::Toolbar;
    const auto menu = CommandPlace::Menu;
    using Placed = std::pair<MainCommand, CommandPlace>;
    for (const auto& [command, place] :
         {Placed{Kick, toolbar}, Placed{Kick, menu}, Placed{Ban, toolbar},
          Placed{SendMessage, toolbar}, Placed{PrivateChat, toolbar}})
        EXPECT_TRUE(Command(command, place)->isEnabled())
            << Command(command, place)->text().toStdString();

    // Everything but disconnecting users (bit 22).
    ASSERT_TRUE(
        client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                         .AddBytes(hl::FIELD_USER_ACCESS,
                                   hl::Bytes{0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    ASSERT_TRUE(guitest::WaitFor([this] {
        Window()->UpdateCommandStates();
        return !Command(MainCommand::Kick, CommandPlace::Toolbar)->isEnabled();
    }));
    const QString why = QStringLiteral("The server does not allow you to disconnect users.");
    for (const MainCommand command : {Kick, Ban}) {
        for (const CommandPlace place : {toolbar, menu}) {
            EXPECT_FALSE(Command(command, place)->isEnabled())
                << Command(command, place)->text().toStdString();
            EXPECT_EQ(Command(command, place)->toolTip(), why)
                << Command(command, place)->text().toStdString();
        }
    }
    for (const MainCommand command : {SendMessage, PrivateChat, UserInfo})
        EXPECT_TRUE(Command(command, toolbar)->isEnabled())
            << Command(command, toolbar)->text().toStdString();
    // The same refusal, with its reason, however the command comes (here as a keyboard
    // shortcut or a double click posts it).
    Window()->MessageReceived(kit::Message(kit::FourCC("MKIU")));
    EXPECT_FALSE(Window()->findChild<QMessageBox*>(QStringLiteral("kickquestion")));
    EXPECT_TRUE(Window()->ChatLog()->toPlainText().contains(why));

    // Allowed again: the button and its own tip are back.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                                 .AddBytes(hl::FIELD_USER_ACCESS, hl::Bytes(8, 0xFF))));
    ASSERT_TRUE(guitest::WaitFor([this] {
        Window()->UpdateCommandStates();
        return Command(MainCommand::Kick, CommandPlace::Toolbar)->isEnabled();
    }));
    EXPECT_EQ(Command(MainCommand::Kick, CommandPlace::Toolbar)->toolTip(),
              QStringLiteral("Kick User"));
}

TEST_F(LaterServerTest, MessagesAndChatsToAUserWhoRefusesThemSaySoInsteadOfGoing)
{
    Connect(hl::kUserFlagRefusesMessages | hl::kUserFlagRefusesChat);
    SelectBob();
    EXPECT_EQ(Window()->UserList()->UserItemAt(1)->toolTip(),
              QStringLiteral("Refuses private messages\nRefuses private chat"));
    const size_t windowsBefore = QApplication::topLevelWidgets().size();
    Window()->MessageReceived(kit::Message(kit::FourCC("CHSM")));
    EXPECT_TRUE(guitest::WaitFor(
        [] { return AlertShown(QStringLiteral("bob does not accept private messages.")); }));
    Window()->MessageReceived(kit::Message(kit::FourCC("UWCC")));
    EXPECT_TRUE(guitest::WaitFor(
        [] { return AlertShown(QStringLiteral("bob does not accept private chat.")); }));
    // Two alerts and no message or chat window; nothing went to the server.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 2);
    EXPECT_TRUE(app->PrvChatWindows().empty());
    EXPECT_FALSE(WhileWindowsRun(
        [this] { return client->ReadTransaction(std::chrono::milliseconds(200)); }));
}

}  // namespace

TEST_F(LaterServerTest, AnAdministratorOpensTheAccountsAndBroadcasts)
{
    Connect();
    Window()->UpdateCommandStates();
    EXPECT_TRUE(Command(MainCommand::Accounts)->isEnabled()) << "no access bits yet: offered";
    EXPECT_TRUE(Command(MainCommand::Broadcast)->isEnabled());
    // Everything but the account rights (14 to 17) and broadcasting (32).
    uint64_t word = ~uint64_t(0);
    for (int bit : {14, 15, 16, 17, 32}) word &= ~(uint64_t(1) << (63 - bit));
    hl::Bytes bits;
    for (int shift = 56; shift >= 0; shift -= 8) bits.push_back(uint8_t(word >> shift));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                                 .AddBytes(hl::FIELD_USER_ACCESS, bits)));
    ASSERT_TRUE(guitest::WaitFor([this] {
        Window()->UpdateCommandStates();
        return !Command(MainCommand::Accounts)->isEnabled();
    }));
    EXPECT_FALSE(Command(MainCommand::Broadcast)->isEnabled());
    EXPECT_EQ(Command(MainCommand::Broadcast)->toolTip(),
              QStringLiteral("The server does not allow you to broadcast messages."));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                                 .AddBytes(hl::FIELD_USER_ACCESS, hl::Bytes(8, 0xFF))));
    ASSERT_TRUE(guitest::WaitFor([this] {
        Window()->UpdateCommandStates();
        return Command(MainCommand::Accounts)->isEnabled();
    }));

    // The window's list and read go to the server and their answers come back to it.
    kobtest::FakeAccounts accounts;
    Window()->MessageReceived(kit::Message(kit::FourCC("MACC")));
    HAccountsWindow* window = Window()->AccountsWindow();
    ASSERT_TRUE(window);
    auto list = Read(hl::TRAN_ACCOUNT_LIST);
    ASSERT_TRUE(list);
    ASSERT_TRUE(client->Send(*accounts.Answer(*list)));
    ASSERT_TRUE(guitest::WaitFor([window] { return window->List()->count() == 3; }));
    // It opens with the first account read.
    auto first = Read(hl::TRAN_ACCOUNT_GET);
    ASSERT_TRUE(first);
    ASSERT_TRUE(client->Send(*accounts.Answer(*first)));
    window->List()->setCurrentRow(2);
    auto read = Read(hl::TRAN_ACCOUNT_GET);
    ASSERT_TRUE(read);
    ASSERT_TRUE(client->Send(*accounts.Answer(*read)));
    ASSERT_TRUE(guitest::WaitFor([window] { return window->Editor()->Login() == "ada"; }));
    EXPECT_EQ(window->Editor()->Name(), "Ada Lovelace");
    EXPECT_TRUE(window->Editor()->RightBox(AccessBits::UploadFile)->isChecked());

    Window()->MessageReceived(kit::Message(kit::FourCC("MBRD")));
    HBroadcastWindow* broadcast = Window()->findChild<HBroadcastWindow*>();
    ASSERT_TRUE(broadcast);
    broadcast->TextView()->setPlainText(QStringLiteral("Back in five"));
    broadcast->SendButton()->click();
    auto sent = Read(hl::TRAN_USER_BROADCAST);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Fields().Text(hl::FIELD_DATA), "Back in five");
    // Taken by the server: the dialog goes.
    QPointer<HBroadcastWindow> open(broadcast);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(sent->Id())));
    EXPECT_TRUE(guitest::WaitFor([&] { return !open; }));
}
