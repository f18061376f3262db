// Private messages and private chats routed by the application and the main window.
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HPrvChatWindow.h"
#include "engine/HLMessages.h"
#include "kit/FourCC.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using kit::FourCC;

using guitest::Settle;

namespace {

class ChatRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-route-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        m_app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        m_app->Start();
        m_window = m_app->MainWindow();
        kit::Message bob(H_USER_ADDED);
        bob.AddInt16("sock", 5);
        bob.AddInt16("icon", 128);
        bob.AddInt16("color", 0);
        bob.AddString("nick", "bob");
        m_window->MessageReceived(bob);
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_window) w->close();
        Settle();
        m_app.reset();
        fs::remove_all(m_dir);
    }
    int CountWindows(const QString& titlePrefix) const
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowTitle().startsWith(titlePrefix);
        return n;
    }
    void MessageFromBob(const std::string& text)
    {
        kit::Message m(H_MESSAGE_RECEIVED);
        m.AddString("text", text);
        m.AddString("nick", "bob");
        m.AddInt32("sock", 5);
        m_app->MessageReceived(m);
        Settle();
    }

    fs::path m_dir;
    std::unique_ptr<HApp> m_app;
    HWindow* m_window = nullptr;
};

}  // namespace

TEST_F(ChatRoutingTest, MessagesGoToTheOneConversationOfTheirSender)
{
    m_app->Prefs().SetData("msgchat", true);
    MessageFromBob("first");
    ASSERT_NE(m_window->FindMsgChat(5), nullptr);
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: bob")), 1);
    EXPECT_TRUE(
        m_window->FindMsgChat(5)->ChatLog()->toPlainText().contains(QStringLiteral("first")));

    m_app->Prefs().SetData("msgchat", false);
    MessageFromBob("second");
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: bob")), 1);
    EXPECT_EQ(CountWindows(QStringLiteral("Private message from:")), 0)
        << "an open conversation takes the message whatever msgchat says";
    EXPECT_TRUE(
        m_window->FindMsgChat(5)->ChatLog()->toPlainText().contains(QStringLiteral("second")));

    kit::Message again(FourCC("MSCM"));
    again.AddInt32("sock", 5);
    again.AddString("text", "third");
    m_window->MessageReceived(again);
    Settle();
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: bob")), 1) << "no second window";
    EXPECT_TRUE(
        m_window->FindMsgChat(5)->ChatLog()->toPlainText().contains(QStringLiteral("third")));
}

TEST_F(ChatRoutingTest, WithoutMsgChatAMessageOpensAMessageWindow)
{
    m_app->Prefs().SetData("msgchat", false);
    MessageFromBob("hello there");
    EXPECT_EQ(CountWindows(QStringLiteral("Private message from: bob")), 1);
    EXPECT_EQ(m_window->FindMsgChat(5), nullptr);
}

TEST_F(ChatRoutingTest, ALeavingUserGetsTheLogoutNoticeInTheConversation)
{
    m_app->Prefs().SetData("msgchat", true);
    MessageFromBob("hi");
    HMsgChatWindow* chat = m_window->FindMsgChat(5);
    ASSERT_NE(chat, nullptr);
    kit::Message left(H_USER_REMOVED);
    left.AddInt16("sock", 5);
    m_window->MessageReceived(left);
    Settle();
    EXPECT_TRUE(chat->ChatLog()->toPlainText().contains(QStringLiteral("<< bob logout >>")));
}

TEST_F(ChatRoutingTest, PrivateChatEventsReachTheirRoomOnly)
{
    kit::Message joined(H_PRVCHAT_JOINED);
    joined.AddInt32("pcref", 77);
    m_app->MessageReceived(joined);
    ASSERT_EQ(m_app->PrvChatWindows().size(), 1u);
    HPrvChatWindow* room = m_app->PrvChatWindows().front();
    m_app->MessageReceived(joined);
    EXPECT_EQ(m_app->PrvChatWindows().size(), 1u) << "a second join of the room opens no twin";

    kit::Message elsewhere(H_PRVCHAT_TEXT_RECEIVED);
    elsewhere.AddInt32("pcref", 78);
    elsewhere.AddString("text", "\r          bob:  not here");
    m_app->MessageReceived(elsewhere);
    kit::Message here = elsewhere;
    here.ReplaceInt32("pcref", 77);
    here.ReplaceString("text", "\r          bob:  in the room");
    m_app->MessageReceived(here);
    Settle();
    const QString log = room->ChatLog()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("in the room")));
    EXPECT_FALSE(log.contains(QStringLiteral("not here")));

    kit::Message topic(H_PRVCHAT_TOPIC_CHANGED);
    topic.AddInt32("pcref", 77);
    topic.AddString("text", "Games");
    m_app->MessageReceived(topic);
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Private Chat:Games"));

    room->close();
    Settle();
    EXPECT_TRUE(m_app->PrvChatWindows().empty()) << "a closed room leaves the list";
}

TEST_F(ChatRoutingTest, ANewConnectionClosesTheOldConversationsAndRoomsWithoutLeaving)
{
    m_app->Prefs().SetData("msgchat", true);
    MessageFromBob("hi");
    ASSERT_NE(m_window->FindMsgChat(5), nullptr);
    kit::Message joined(H_PRVCHAT_JOINED);
    joined.AddInt32("pcref", 77);
    m_app->MessageReceived(joined);
    ASSERT_EQ(m_app->PrvChatWindows().size(), 1u);

    std::vector<uint32_t> seen;
    m_app->SetObserver([&](const kit::Message& m) { seen.push_back(m.what); });
    kit::Message connect(FourCC("CCRM"));
    connect.AddString("address", "127.0.0.1");
    connect.AddString("login", "");
    connect.AddString("password", "");
    connect.AddInt16("port", 1);  // nothing listens there; only the windows matter
    m_app->MessageReceived(connect);
    Settle();
    EXPECT_EQ(m_window->FindMsgChat(5), nullptr);
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: bob")), 0);
    EXPECT_TRUE(m_app->PrvChatWindows().empty());
    EXPECT_EQ(CountWindows(QStringLiteral("Private Chat")), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), FourCC("PCDL")), 0)
        << "no leave request for a room of the old connection";
}

TEST_F(ChatRoutingTest, AMessageFromSomeoneNotInTheListStillOpensAConversation)
{
    m_app->Prefs().SetData("msgchat", true);
    kit::Message m(H_MESSAGE_RECEIVED);
    m.AddString("text", "are you there?");
    m.AddString("nick", "ghost");
    m.AddInt32("sock", 99);
    m_app->MessageReceived(m);
    Settle();
    ASSERT_NE(m_window->FindMsgChat(99), nullptr) << "the text is not dropped";
    EXPECT_TRUE(m_window->FindMsgChat(99)->ChatLog()->toPlainText().contains(
        QStringLiteral("are you there?")));
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: ghost")), 1);
}
