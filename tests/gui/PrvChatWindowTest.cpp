#include "ChatWindowsFixture.h"

#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/HPrvChatCaption.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "chat/HSendMsgWindow.h"
#include "chat/InvitationWindow.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "engine/UserMessages.h"
#include "files/HDialog.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

namespace {

constexpr int32_t kRoom = 0x2A;

class PrvChatWindowTest : public ChatWindowsFixture {
protected:
    HPrvChatWindow* Open()
    {
        m_window = new HPrvChatWindow(Context(), kRoom);
        m_window->show();
        return m_window;
    }
    void Text(const std::string& text)
    {
        hl::ChatReceived line;
        line.room = kRoom;
        line.text = text;
        m_window->MessageReceived(kit::Message::Of(chatmsg::kPrvChatText, line));
    }
    void Member(uint32_t what, int32_t pcref, uint16_t sock, const std::string& nick)
    {
        if (what == H_USER_CHANGED) {
            m_window->MessageReceived(
                kit::Message::Of(what, hl::UserChanged{hl::User{sock, 128, 0, nick}}));
            return;
        }
        if (what == H_PRVCHAT_USER_CHANGED) {
            m_window->MessageReceived(kit::Message::Of(
                what, hl::PrivateChatMemberChanged{uint32_t(pcref), {sock, 128, 0, nick}}));
            return;
        }
        ADD_FAILURE() << "no member event " << what;
    }
    QString Log() const { return m_window->ChatLog()->toPlainText(); }
    QColor At(int position) const { return ColourAt(m_window->ChatLog(), position); }
    int Members() const { return m_window->MemberList()->CountItems(); }
    QString NickOf(int row) const { return m_window->MemberList()->UserItemAt(row)->Nick(); }
    void Drop(const QByteArray& flat, const char* type = HUserList::kMessageMimeType)
    {
        HPrvChatList* list = m_window->MemberList();
        QMimeData mime;
        mime.setData(QString::fromLatin1(type), flat);
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        Settle();
    }
    static QByteArray Flat(const kit::Message& m)
    {
        const std::string flat = m.Flatten();
        return QByteArray(flat.data(), qsizetype(flat.size()));
    }

    QPointer<HPrvChatWindow> m_window;
};

TEST_F(PrvChatWindowTest, LayoutToolbarAndTheSavedPlaces)
{
    Prefs().SetData("prvchat_window_rect", kit::Rect{100, 120, 620, 420});
    Prefs().SetData("prvchat_vbar_pos", int32_t(350));
    Prefs().SetData("prvchat_hbar_pos", int32_t(180));
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat"));
    EXPECT_EQ(m_window->size(), QSize(520, 300));
    EXPECT_EQ(m_window->ChatLog()->PrivateChatReference(), kRoom)
        << "a dropped user is greeted here";
    EXPECT_EQ(m_window->OuterSplit()->sizes().value(0), 350);
    EXPECT_EQ(m_window->InnerSplit()->sizes().value(0), 180);
    struct Tool {
        uint32_t what;
        const char* tip;
    };
    for (const Tool& t :
         {Tool{chatmsg::kMessageMember, "Send Message"}, Tool{chatmsg::kMemberInfo, "Get Info"},
          Tool{chatmsg::kChangeTopic, "Change Topic"}}) {
        QAction* a = m_window->Button(t.what);
        ASSERT_NE(a, nullptr) << t.tip;
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(t.tip));
    }
    EXPECT_FALSE(m_window->Button(chatmsg::kMessageMember)->isEnabled()) << "nobody is selected";
    EXPECT_TRUE(m_window->Button(chatmsg::kChangeTopic)->isEnabled());
    m_window->AddUserItem(3, 128, 0, "carol");
    m_window->MemberList()->setCurrentRow(0);
    EXPECT_TRUE(m_window->Button(chatmsg::kMessageMember)->isEnabled());
    EXPECT_TRUE(m_window->Button(chatmsg::kMemberInfo)->isEnabled());

    m_window->OuterSplit()->setSizes({300, 213});
    m_window->InnerSplit()->setSizes({150, 80});
    const QList<int> outer = m_window->OuterSplit()->sizes();
    const QList<int> inner = m_window->InnerSplit()->sizes();
    const int64_t id = HUserList::WindowId(m_window);
    m_window->close();
    Settle();
    EXPECT_TRUE(m_window.isNull());
    EXPECT_EQ(Prefs().GetInt32("prvchat_vbar_pos"), outer[0]);
    EXPECT_EQ(Prefs().GetInt32("prvchat_hbar_pos"), inner[0]);
    EXPECT_EQ(Prefs().GetRect("prvchat_window_rect").Width(), 520);
    const kit::Message left = Last(m_toApp, chatmsg::kPrvChatClosed);
    ASSERT_EQ(left.what, chatmsg::kPrvChatClosed) << "closing leaves the room";
    ASSERT_TRUE(left.Body<chatmsg::PrvChatClosed>());
    EXPECT_EQ(left.Body<chatmsg::PrvChatClosed>()->window, id);
    EXPECT_EQ(left.Body<chatmsg::PrvChatClosed>()->room, uint32_t(kRoom));
}

TEST_F(PrvChatWindowTest, ChatLinesColourTheSpeakerAndStampTheTime)
{
    Open();
    // Line break, the name right-aligned in 13 columns, the colon at byte 14.
    Text("\n        alice:  hello");
    EXPECT_EQ(Log(), QStringLiteral("\n        alice:  hello"));
    EXPECT_EQ(At(1), kNickColour);
    EXPECT_EQ(At(14), kNickColour);
    EXPECT_EQ(At(15), kTextColour);

    m_window->ChatLog()->clear();
    Prefs().SetData("timestamp", true);
    Text("\n        alice:  hello");
    const QString line = Log();
    ASSERT_EQ(line.size(), 29);
    EXPECT_EQ(line.mid(1, 1), QStringLiteral("[")) << "the stamp follows the line break";
    EXPECT_EQ(line.mid(4, 1), QStringLiteral(":"));
    EXPECT_EQ(line.mid(7, 1), QStringLiteral("]"));
    EXPECT_EQ(line.mid(8), QStringLiteral("        alice:  hello"));
    EXPECT_EQ(At(22), kNickColour);
    EXPECT_EQ(At(23), kTextColour);
    EXPECT_NE(m_window->Caption()->LastChat(), 0) << "the caption learns the time of the line";
}

TEST_F(PrvChatWindowTest, TwoLinesOfWhichTheSecondHasNoSpeaker)
{
    Prefs().SetData("timestamp", true);
    Open();
    Text("\n          bob:  one\nthe server says hi");
    const QStringList lines = Log().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QLatin1Char('[')));
    EXPECT_EQ(lines[2], QStringLiteral("the server says hi")) << "no stamp without a speaker";
    const int second = int(lines[1].size()) + 1;
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(At(second + i), kTextColour) << i;
}

TEST_F(PrvChatWindowTest, MembersChangeOnlyForThisRoomAndSoundOnce)
{
    Open();
    m_window->AddUserItem(1, 128, 0, "ann");
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundUserLogin), 0) << "the member list is silent";

    Member(H_PRVCHAT_USER_CHANGED, kRoom + 1, 2, "bob");
    EXPECT_EQ(Members(), 1) << "another room's member";

    Member(H_PRVCHAT_USER_CHANGED, kRoom, 2, "bob");
    Settle();
    ASSERT_EQ(Members(), 2);
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundUserLogin), 1);
    Member(H_PRVCHAT_USER_CHANGED, kRoom, 2, "bobby");
    Settle();
    EXPECT_EQ(Members(), 2);
    EXPECT_EQ(NickOf(1), QStringLiteral("bobby"));
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundUserLogin), 1) << "a known id only changes";

    Member(H_USER_CHANGED, 0, 3, "carl");
    EXPECT_EQ(Members(), 2) << "the public change of a non-member adds nobody";
    Member(H_USER_CHANGED, 0, 1, "annie");
    EXPECT_EQ(NickOf(0), QStringLiteral("annie"));

    m_window->RemoveUserItem(99);
    m_window->RemoveUserItem(2);
    Settle();
    EXPECT_EQ(Members(), 1);
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundUserLogout), 1);
}

TEST_F(PrvChatWindowTest, MemberListEventAddsEveryMemberSilentlyAndItsTopic)
{
    Open();
    hl::PrivateChatMembers list{kRoom,
                                {{10, 128, 0, "ann"}, {11, 128, 1, "bob"}, {12, 128, 2, "cy"}},
                                std::nullopt,
                                "Games"};
    m_window->AddMembers(list);
    Settle();
    ASSERT_EQ(Members(), 3);
    EXPECT_EQ(NickOf(2), QStringLiteral("cy"));
    EXPECT_EQ(m_window->MemberList()->UserItemAt(1)->Sock(), 11);
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundUserLogin), 0);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat:Games"));
}

// The engine gives members' nicks in UTF-8: the window shows them as they come, whatever the
// server's encoding (read again as MacRoman, "Zo\xC3\xAB" would show as "Zo\u221A\u00B4").
TEST_F(PrvChatWindowTest, MemberNicksOutsideAsciiAreShownAsTheEngineGivesThem)
{
    Prefs().SetData("encoding", kMacRoman);
    Open();
    m_window->AddMembers(hl::PrivateChatMembers{kRoom, {{10, 128, 0, "Zo\xC3\xAB"}}, 10, {}});
    Member(H_PRVCHAT_USER_CHANGED, kRoom, 11, "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80");
    Settle();
    ASSERT_EQ(Members(), 2);
    EXPECT_EQ(NickOf(0), QStringLiteral("Zo\u00EB"));
    EXPECT_EQ(NickOf(1), QStringLiteral("\u041F\u0451\u0442\u0440"));
    Member(H_PRVCHAT_USER_CHANGED, kRoom, 10, "Zo\xC3\xAB!");
    EXPECT_EQ(NickOf(0), QStringLiteral("Zo\u00EB!"));
}

TEST_F(PrvChatWindowTest, TopicEventSetsTitleAndCaption)
{
    Open();
    HPrvChatCaption* caption = m_window->Caption();
    EXPECT_EQ(caption->text(), QStringLiteral("Topic: None       Last chat: 00:00:00   0 users"));
    EXPECT_EQ(caption->alignment() & Qt::AlignRight, Qt::AlignRight);

    m_window->MessageReceived(kit::Message(H_PRVCHAT_TOPIC_CHANGED));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat")) << "no topic, no change";
    m_window->MessageReceived(
        kit::Message::Of(H_PRVCHAT_TOPIC_CHANGED, hl::PrivateChatTopic{kRoom + 1, "Other"}));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat")) << "another room's";

    m_window->MessageReceived(
        kit::Message::Of(H_PRVCHAT_TOPIC_CHANGED, hl::PrivateChatTopic{kRoom, "Games"}));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat:Games"));
    EXPECT_EQ(caption->Topic(), QStringLiteral("Games"));
    EXPECT_TRUE(caption->text().startsWith(QStringLiteral("Topic: Games       Last chat: ")));

    m_window->MessageReceived(
        kit::Message::Of(H_PRVCHAT_TOPIC_CHANGED, hl::PrivateChatTopic{kRoom, "Caf\xc3\xa9"}));
    EXPECT_EQ(m_window->windowTitle(), QString::fromUtf8("Private Chat:Caf\xc3\xa9"));
}

TEST_F(PrvChatWindowTest, CaptionCountsMembersInTheSingularAndPlural)
{
    Open();
    HPrvChatCaption* caption = m_window->Caption();
    m_window->AddUserItem(1, 128, 0, "ann");
    caption->Pulse();
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral("   1 user")))
        << caption->text().toStdString();
    m_window->AddUserItem(2, 128, 0, "bob");
    caption->Pulse();
    EXPECT_TRUE(caption->text().endsWith(QStringLiteral("   2 users")));
    EXPECT_EQ(HPrvChatCaption::Text(QStringLiteral("x"), 1, 0),
              QStringLiteral("Topic: x       Last chat: 00:00:00   1 user"));
}

TEST_F(PrvChatWindowTest, UserDroppedOnTheMembersIsInvited)
{
    Open();
    HWindow* main = m_app->MainWindow();
    main->InsertUser(hl::User{7, 128, 0, "carol"});
    const kit::Message dragged = main->UserList()->DragMessage(*main->UserList()->UserItemAt(0));
    ASSERT_TRUE(dragged.HasField("old_window"));
    Drop(Flat(dragged));
    ASSERT_EQ(Count(m_toApp, chatmsg::kInviteToPrvChat), 1);
    const kit::Message invite = Last(m_toApp, chatmsg::kInviteToPrvChat);
    ASSERT_TRUE(invite.Body<hl::PrivateChatInvite>());
    EXPECT_EQ(invite.Body<hl::PrivateChatInvite>()->userId, 7);
    EXPECT_EQ(invite.Body<hl::PrivateChatInvite>()->room, uint32_t(kRoom));

    // Not a user: no invitation.
    kit::Message other(kit::FourCC("DATA"));
    other.AddInt32("sock", 8);
    Drop(Flat(other));
    Drop("7", "text/plain");
    EXPECT_EQ(Count(m_toApp, chatmsg::kInviteToPrvChat), 1);
}

TEST_F(PrvChatWindowTest, TypedTextIsSentToTheRoomWithoutAnEcho)
{
    Prefs().SetData("encoding", kMacRoman);
    Open();
    MLTextControl* input = m_window->Input();
    input->setFocus();
    input->setPlainText(QString::fromUtf8("caf\xc3\xa9"));
    QTest::keyClick(input, Qt::Key_Return);
    Settle();
    const kit::Message m = Last(m_toApp, chatmsg::kSendPrvChat);
    ASSERT_EQ(m.what, chatmsg::kSendPrvChat);
    ASSERT_TRUE(m.Body<hl::PrivateChatSend>());
    EXPECT_EQ(m.Body<hl::PrivateChatSend>()->room, uint32_t(kRoom));
    EXPECT_EQ(m.Body<hl::PrivateChatSend>()->text, "caf\xc3\xa9") << "UTF-8: the engine encodes";
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_TRUE(Log().isEmpty()) << "the server sends the line back";
}

TEST_F(PrvChatWindowTest, MessagingAndInspectingTheSelectedMember)
{
    Open();
    m_window->MessageReceived(kit::Message(chatmsg::kMessageMember));
    m_window->MessageReceived(kit::Message(chatmsg::kMemberInfo));
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kOpenConversation), 0) << "nobody selected";
    EXPECT_TRUE(m_toEngine.empty());

    m_window->AddUserItem(4, 128, 0, "dora");
    m_window->MemberList()->setCurrentRow(0);
    std::unique_ptr<QMenu> menu = m_window->MemberList()->MakeMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->objectName(), QStringLiteral("RIGHT_CLICK"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Get &Info"));
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();  // 'PRGI' to the window, then 'UWGI' to the engine
    Settle();
    ASSERT_EQ(Count(m_toEngine, MSG_USER_GET_INFO), 1);
    const auto* asked = Last(m_toEngine, MSG_USER_GET_INFO).Body<hl::UserTarget>();
    ASSERT_TRUE(asked) << "the engine reads the user from the body";
    EXPECT_EQ(asked->userId, 4);

    Prefs().SetData("msgchat", true);
    m_window->MessageReceived(kit::Message(chatmsg::kMessageMember));
    Settle();
    const kit::Message open = Last(m_toApp, chatmsg::kOpenConversation);
    ASSERT_NE(open.Body<chatmsg::OpenConversation>(), nullptr);
    EXPECT_EQ(open.Body<chatmsg::OpenConversation>()->userId, 4);

    Prefs().SetData("msgchat", false);
    m_window->MessageReceived(kit::Message(chatmsg::kMessageMember));
    const auto send = OpenWindows<HSendMsgWindow>();
    ASSERT_EQ(send.size(), 1u);
    EXPECT_EQ(send[0]->windowTitle(), QStringLiteral("Send message to dora"));
    EXPECT_EQ(send[0]->Sock(), 4u);
}

TEST_F(PrvChatWindowTest, ChangingTheTopicGoesThroughTheDialogToTheEngine)
{
    Prefs().SetData("encoding", kMacRoman);
    Open();
    m_window->MessageReceived(kit::Message(chatmsg::kChangeTopic));
    const auto dialogs = OpenWindows<HDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    QPointer<HDialog> dialog = dialogs[0];
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change Topic"));
    EXPECT_EQ(dialog->Button()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("New topic:"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";

    dialog->Button()->click();
    Settle();
    EXPECT_FALSE(dialog.isNull()) << "an empty field does nothing";
    EXPECT_TRUE(m_toEngine.empty());

    dialog->TextField()->setText(QString::fromUtf8("Caf\xc3\xa9"));
    QTest::keyClick(dialog->TextField(), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(dialog.isNull());
    ASSERT_EQ(Count(m_toEngine, H_PRVCHAT_SET_TOPIC), 1) << "Enter posts once";
    const kit::Message set = Last(m_toEngine, H_PRVCHAT_SET_TOPIC);
    ASSERT_TRUE(set.Body<hl::PrivateChatTopic>());
    EXPECT_EQ(set.Body<hl::PrivateChatTopic>()->room, uint32_t(kRoom));
    EXPECT_EQ(set.Body<hl::PrivateChatTopic>()->topic, "Caf\xc3\xa9");
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Private Chat")) << "until the server says";
}

TEST_F(PrvChatWindowTest, InvitationAnswersWithItsKeysOnly)
{
    QPointer<InvitationWindow> decline =
        new InvitationWindow("Ren\xc3\xa9", 7, m_engine->Messenger());
    decline->show();
    EXPECT_EQ(decline->windowTitle(), QStringLiteral("Invitation"));
    EXPECT_EQ(decline->size(), QSize(300, 80));
    EXPECT_EQ(decline->TitleLabel()->text(),
              QString::fromUtf8("Private chat invitation from Ren\xc3\xa9"));
    EXPECT_TRUE(decline->TimeLabel()->text().startsWith(QStringLiteral("Time: ")));
    EXPECT_FALSE(decline->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(decline->findChild<QPushButton*>(QStringLiteral("ok"))->text(),
              QStringLiteral("Join"));
    EXPECT_EQ(decline->findChild<QPushButton*>(QStringLiteral("cancel"))->text(),
              QStringLiteral("Decline"));

    decline->close();
    Settle();
    ASSERT_FALSE(decline.isNull()) << "closing is no answer";
    EXPECT_TRUE(m_toEngine.empty());

    decline->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(decline));
    QTest::keyClick(decline, Qt::Key_Escape, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(decline.isNull());
    ASSERT_EQ(m_toEngine.size(), 1u);
    EXPECT_EQ(m_toEngine[0].what, H_PRVCHAT_DECLINE);
    ASSERT_TRUE(m_toEngine[0].Body<hl::PrivateChatRoom>());
    EXPECT_EQ(m_toEngine[0].Body<hl::PrivateChatRoom>()->room, 7u);

    QPointer<InvitationWindow> join = new InvitationWindow("bob", 8, m_engine->Messenger());
    join->show();
    join->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(join));
    QTest::keyClick(join, Qt::Key_Return, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(join.isNull());
    ASSERT_EQ(m_toEngine.size(), 2u);
    EXPECT_EQ(m_toEngine[1].what, H_PRVCHAT_JOIN);
    ASSERT_TRUE(m_toEngine[1].Body<hl::PrivateChatJoin>());
    EXPECT_EQ(m_toEngine[1].Body<hl::PrivateChatJoin>()->room, 8u);
    EXPECT_FALSE(m_toEngine[1].Body<hl::PrivateChatJoin>()->rejoin);
}

}  // namespace
