// Private messages and private chats routed by the application and the main window.
#include "app/ConnectionState.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "engine/UserMessages.h"
#include "kit/FourCC.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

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
        m_window->MessageReceived(
            kit::Message::Of(H_USER_ADDED, hl::UserList{{hl::User{5, 128, 0, "bob"}}}));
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
        m_app->MessageReceived(
            kit::Message::Of(H_MESSAGE_RECEIVED, hl::PrivateMessage{5, "bob", text}));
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

    m_window->MessageReceived(
        kit::Message::Of(FourCC("MSCM"), chatmsg::OpenConversation{5, "third", {}, false}));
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
    m_window->MessageReceived(kit::Message::Of(H_USER_REMOVED, hl::UserLeft{5}));
    Settle();
    EXPECT_TRUE(chat->ChatLog()->toPlainText().contains(QStringLiteral("<< bob logout >>")));
}

TEST_F(ChatRoutingTest, PrivateChatEventsReachTheirRoomOnly)
{
    const kit::Message joined = kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{77});
    m_app->MessageReceived(joined);
    ASSERT_EQ(m_app->PrvChatWindows().size(), 1u);
    HPrvChatWindow* room = m_app->PrvChatWindows().front();
    m_app->MessageReceived(joined);
    EXPECT_EQ(m_app->PrvChatWindows().size(), 1u) << "a second join of the room opens no twin";

    hl::ChatReceived line;
    line.room = 78;
    line.text = "\n          bob:  not here";
    m_app->MessageReceived(kit::Message::Of(H_PRVCHAT_TEXT_RECEIVED, line));
    line.room = 77;
    line.text = "\n          bob:  in the room";
    m_app->MessageReceived(kit::Message::Of(H_PRVCHAT_TEXT_RECEIVED, line));
    Settle();
    const QString log = room->ChatLog()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("in the room")));
    EXPECT_FALSE(log.contains(QStringLiteral("not here")));

    m_app->MessageReceived(
        kit::Message::Of(H_PRVCHAT_TOPIC_CHANGED, hl::PrivateChatTopic{77, "Games"}));
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Private Chat:Games"));

    room->close();
    Settle();
    EXPECT_TRUE(m_app->PrvChatWindows().empty()) << "a closed room leaves the list";
}

TEST_F(ChatRoutingTest, ADisconnectKeepsConversationsAndRoomsOpenAndReadOnly)
{
    m_app->Prefs().SetData("msgchat", true);
    MessageFromBob("hi");
    HMsgChatWindow* chat = m_window->FindMsgChat(5);
    ASSERT_NE(chat, nullptr);
    const kit::Message joined = kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{77});
    m_app->MessageReceived(joined);
    ASSERT_EQ(m_app->PrvChatWindows().size(), 1u);
    QPointer<HPrvChatWindow> room = m_app->PrvChatWindows()[0];
    QTest::keyClicks(chat->Input(), QStringLiteral("half a thought"));

    std::vector<uint32_t> seen;
    m_app->SetObserver([&](const kit::Message& m) { seen.push_back(m.what); });
    // A connect to elsewhere, as a new connection begins; nothing listens there.
    const kit::Message connect = kit::Message::Of(FourCC("CCRM"), Bookmark{"127.0.0.1", "", "", 1});
    m_app->MessageReceived(connect);
    Settle();

    // Both stay, with what was said and typed, and take nothing more.
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: bob")), 1);
    EXPECT_FALSE(chat->IsOnline());
    EXPECT_EQ(chat->Input()->toPlainText(), QStringLiteral("half a thought"));
    EXPECT_TRUE(chat->ChatLog()->toPlainText().contains(QStringLiteral("hi")));
    EXPECT_TRUE(chat->ChatLog()->toPlainText().contains(QStringLiteral("Connecting")));
    EXPECT_EQ(m_window->FindMsgChat(5), nullptr) << "id 5 may be someone else now";
    ASSERT_FALSE(room.isNull());
    EXPECT_FALSE(room->IsOnline());
    EXPECT_TRUE(room->Input()->isReadOnly());
    EXPECT_TRUE(m_app->PrvChatWindows().empty()) << "the room gets no events of the new server";

    room->close();
    chat->close();
    Settle();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), FourCC("PCDL")), 0)
        << "no leave request for a room of the old connection";
}

TEST_F(ChatRoutingTest, AConversationComesBackWhenItsUserIsOnTheSameServerAgain)
{
    m_app->Prefs().SetData("msgchat", true);
    struct Case {
        const char* what;
        int16_t port;
        const char* nick;
        bool back;
    };
    const Case cases[] = {
        {"same server, same user", 5500, "bob", true},
        {"same server, another user on the id", 5500, "eve", false},
        {"another server", 5600, "bob", false},
    };
    auto addUser = [&](const char* nick) {
        m_window->MessageReceived(kit::Message(MSG_REMOVE_ALL_USERS));
        m_window->MessageReceived(
            kit::Message::Of(H_USER_ADDED, hl::UserList{{hl::User{5, 128, 0, nick}}}));
    };
    for (const Case& c : cases) {
        // The states as the application tells them, without an engine that connects for real.
        ConnectionState state;
        state.Connecting("127.0.0.1", 5500);
        state.LoggedIn();
        m_window->SetConnectionState(state);
        addUser("bob");
        MessageFromBob("hello");
        QPointer<HMsgChatWindow> chat = m_window->FindMsgChat(5);
        ASSERT_NE(chat, nullptr) << c.what;

        state.Ended();
        m_window->SetConnectionState(state);
        EXPECT_FALSE(chat->IsOnline()) << c.what;
        state.Connecting("127.0.0.1", uint16_t(c.port));
        m_window->SetConnectionState(state);
        addUser(c.nick);
        EXPECT_FALSE(chat->IsOnline()) << "not before the login: " << c.what;
        state.LoggedIn();
        m_window->SetConnectionState(state);
        addUser(c.nick);
        EXPECT_EQ(chat->IsOnline(), c.back) << c.what;
        EXPECT_EQ(m_window->FindMsgChat(5) == chat.data(), c.back) << c.what;
        chat->close();
        Settle();
    }
}

TEST_F(ChatRoutingTest, AMessageFromSomeoneNotInTheListStillOpensAConversation)
{
    m_app->Prefs().SetData("msgchat", true);
    m_app->MessageReceived(
        kit::Message::Of(H_MESSAGE_RECEIVED, hl::PrivateMessage{99, "ghost", "are you there?"}));
    Settle();
    ASSERT_NE(m_window->FindMsgChat(99), nullptr) << "the text is not dropped";
    EXPECT_TRUE(m_window->FindMsgChat(99)->ChatLog()->toPlainText().contains(
        QStringLiteral("are you there?")));
    EXPECT_EQ(CountWindows(QStringLiteral("Message Chat: ghost")), 1);
}

TEST_F(ChatRoutingTest, ARoomTakesTheFocusShowsOwnNickAndIsTitledWithTheOthers)
{
    m_app->Prefs().SetData("nick", std::string("me"));
    Settle();  // the connect window of a start without an address is up first
    const kit::Message joined = kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{77});
    m_app->MessageReceived(joined);
    ASSERT_EQ(m_app->PrvChatWindows().size(), 1u);
    HPrvChatWindow* room = m_app->PrvChatWindows().front();
    EXPECT_TRUE(QTest::qWaitForWindowActive(room));
    EXPECT_EQ(QApplication::activeWindow(), room)
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : "none");
    EXPECT_EQ(room->focusWidget(), room->Input()) << "the caret is in the room's input";

    // A create reply in which the server left out the creator's nick.
    m_app->MessageReceived(kit::Message::Of(
        H_PRVCHAT_USER_LIST,
        hl::PrivateChatMembers{
            77, {{9, 128, 0, ""}, {5, 128, 0, "bob"}, {6, 128, 0, "carol"}}, 9, {}}));
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Private Chat with bob, carol"));
    const QStringList nicks = room->MemberList()->Nicks();
    EXPECT_TRUE(nicks.contains(QStringLiteral("me"))) << nicks.join(u',').toStdString();

    m_app->MessageReceived(kit::Message::Of(H_PRVCHAT_USER_LEFT, hl::PrivateChatMemberLeft{77, 6}));
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Private Chat with bob"));
    m_app->MessageReceived(
        kit::Message::Of(H_PRVCHAT_TOPIC_CHANGED, hl::PrivateChatTopic{77, "Games"}));
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Private Chat:Games")) << "a topic names it";

    // An invitation: the box is the active window with Join focused, so Enter joins.
    m_app->MessageReceived(
        kit::Message::Of(MSG_PRVCHAT_INVITATION, hl::PrivateChatInvitation{80, 5, "bob"}));
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Invitation")) box = w;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    ASSERT_NE(box->focusWidget(), nullptr);
    EXPECT_EQ(box->focusWidget()->objectName(), QStringLiteral("ok"));

    // Joined from it on a server that names every guest "Guest": the room of two is titled
    // with the inviter alone, the other member being the user.
    m_app->MessageReceived(kit::Message::Of(H_PRVCHAT_JOINED, hl::PrivateChatRoom{80}));
    HPrvChatWindow* invited = nullptr;
    for (HPrvChatWindow* w : m_app->PrvChatWindows())
        if (w->PrivateChatReference() == 80) invited = w;
    ASSERT_NE(invited, nullptr);
    m_app->MessageReceived(kit::Message::Of(
        H_PRVCHAT_USER_LIST,
        hl::PrivateChatMembers{80, {{5, 128, 0, "Guest"}, {12, 128, 0, "Guest"}}, {}, {}}));
    EXPECT_EQ(invited->windowTitle(), QStringLiteral("Private Chat with Guest"));
}
