#include "ChatWindowsFixture.h"
#include "TypedMessages.h"

#include "chat/ChatHistory.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/HCaption.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/HSendMsgWindow.h"
#include "chat/MsgIconView.h"
#include "engine/HLMessages.h"
#include "engine/UserMessages.h"
#include "widgets/CTextView.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/URLTextView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>

namespace {

using kit::FourCC;

class MessageWindowsTest : public ChatWindowsFixture {
protected:
    template <typename T>
    static T* Child(QWidget* window, const char* name)
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Click(QWidget* window, const char* button)
    {
        if (auto* b = Child<QPushButton>(window, button)) b->click();
    }
};

TEST_F(MessageWindowsTest, QuotingPutsAnAngleBeforeEveryLine)
{
    struct Case {
        const char* message;
        const char* quoted;
    };
    const Case cases[] = {
        {"A\nB", ">A\n>B\n"},
        {"hello", ">hello\n"},
        {"A\n\nB\n", ">A\n>\n>B\n>\n"},
    };
    for (const Case& c : cases) {
        HSendMsgWindow w(Context(), QStringLiteral("Send Message"), 5);
        w.SetParentMessage(QString::fromUtf8(c.message));
        EXPECT_EQ(w.TextView()->toPlainText(), QString::fromUtf8(c.quoted)) << c.message;
    }
}

TEST_F(MessageWindowsTest, MessageWindowShowsTheMessageAndReplyQuotesIt)
{
    QPointer<HMsgWindow> w = new HMsgWindow(Context(), "Ren\xc3\xa9", 5, 128, "A\nB");
    w->SetTime();
    w->show();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Private message from: Ren\xc3\xa9"));
    EXPECT_EQ(w->IconView()->Name(), QString::fromUtf8("Ren\xc3\xa9"));
    EXPECT_EQ(w->size(), QSize(300, 200));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->TextView()->toPlainText(), QStringLiteral("A\nB"));
    EXPECT_TRUE(w->TextView()->isReadOnly());
    EXPECT_TRUE(w->TimeLabel()->text().startsWith(QStringLiteral("Time: ")));
    EXPECT_EQ(w->TimeLabel()->text().size(), 14) << "Time: hh:mm:ss";
    for (const char* button : {"send", "ok", "chat"}) Child<QPushButton>(w, button);
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundMessage), 1) << "opening plays the message sound";

    Click(w, "send");
    Settle();
    ASSERT_FALSE(w.isNull()) << "the message window stays open after Reply";
    const auto replies = OpenWindows<HSendMsgWindow>();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->windowTitle(), QStringLiteral("Send Message"));
    EXPECT_EQ(replies[0]->Sock(), 5u);
    EXPECT_EQ(replies[0]->size(), QSize(350, 250));
    EXPECT_EQ(replies[0]->TextView()->toPlainText(), QStringLiteral(">A\n>B\n"));
}

TEST_F(MessageWindowsTest, MessageChatFromAMessageWindowCarriesTheShownText)
{
    QPointer<HMsgWindow> w = new HMsgWindow(Context(), "bob", 5, 128, "caf\xc3\xa9\nnext");
    w->show();
    Click(w, "chat");
    Settle();
    EXPECT_TRUE(w.isNull()) << "the message window closes";
    const kit::Message m = Last(m_toApp, chatmsg::kOpenConversation);
    ASSERT_EQ(m.what, chatmsg::kOpenConversation);
    const auto* open = m.Body<chatmsg::OpenConversation>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->userId, 5);
    // As shown: UTF-8 with line feeds.
    EXPECT_EQ(open->text, "caf\xc3\xa9\nnext");
}

TEST_F(MessageWindowsTest, SendWindowSendsTheTextAndNothingWhenEmpty)
{
    QPointer<HSendMsgWindow> w =
        new HSendMsgWindow(Context(), QStringLiteral("Send message to bob"), 9);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Send message to bob"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Child<QLabel>(w, "stringview")->text(),
              QStringLiteral("Type a message and click the 'Send' button to send it privately."));

    Click(w, "send");
    Settle();
    EXPECT_FALSE(w.isNull()) << "an empty text sends nothing and keeps the window";
    EXPECT_EQ(Count(m_toApp, chatmsg::kSendMessage), 0);

    w->TextView()->setPlainText(QString::fromUtf8("caf\xc3\xa9\nsoon"));
    Click(w, "send");
    Settle();
    const kit::Message m = Last(m_toApp, chatmsg::kSendMessage);
    const auto* input = m.Body<chatmsg::MessageInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text, "caf\xc3\xa9\nsoon");
    EXPECT_EQ(input->userId, 9);
    EXPECT_EQ(input->window, HUserList::WindowId(w));

    // Not connected: the window stays with the text and says why.
    ASSERT_FALSE(w.isNull()) << "kept until the server takes it";
    EXPECT_EQ(w->TextView()->toPlainText(), QString::fromUtf8("caf\xc3\xa9\nsoon"));
    EXPECT_EQ(w->Prompt()->text(), QStringLiteral("Not sent: not connected"));
    EXPECT_TRUE(w->SendButton()->isEnabled()) << "it may be tried again";

    // Sent again, and this time the server's reply says it took it: the window goes.
    w->MessageReceived(kit::Message(chatmsg::kSendMessage));
    EXPECT_TRUE(w->IsSending());
    EXPECT_TRUE(w->TextView()->isReadOnly());
    EXPECT_FALSE(w->SendButton()->isEnabled()) << "one send at a time";
    const kit::Message refused = testing_support::Done(0, "User not found.");
    w->MessageReceived(refused);
    EXPECT_EQ(w->Prompt()->text(), QStringLiteral("Not sent: User not found."));
    EXPECT_FALSE(w->TextView()->isReadOnly());
    w->MessageReceived(kit::Message(chatmsg::kSendMessage));
    const kit::Message taken = testing_support::Done(0);
    w->MessageReceived(taken);
    Settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(MessageWindowsTest, ASendWindowWhoseUserLeftKeepsTheTextAndSaysSo)
{
    QPointer<HSendMsgWindow> w =
        new HSendMsgWindow(Context(), QStringLiteral("Send message to bob"), 9);
    w->show();
    w->TextView()->setPlainText(QStringLiteral("see you"));
    w->RecipientGone(QStringLiteral("bob has left"));
    EXPECT_EQ(w->Prompt()->text(), QStringLiteral("bob has left: the message cannot be sent."));
    EXPECT_FALSE(w->SendButton()->isEnabled());
    w->MessageReceived(kit::Message(chatmsg::kSendMessage));
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSendMessage), 0);
    EXPECT_EQ(w->TextView()->toPlainText(), QStringLiteral("see you"));
    w->close();
}

TEST_F(MessageWindowsTest, MessageChatFromASendWindowDropsTheTypedText)
{
    QPointer<HSendMsgWindow> w =
        new HSendMsgWindow(Context(), QStringLiteral("Send message to bob"), 9);
    w->show();
    w->TextView()->setPlainText(QStringLiteral("half a thought"));
    Click(w, "chat");
    Settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Count(m_toApp, chatmsg::kSendMessage), 0) << "the typed text is not sent";
    const kit::Message m = Last(m_toApp, chatmsg::kOpenConversation);
    ASSERT_EQ(m.what, chatmsg::kOpenConversation);
    const auto* open = m.Body<chatmsg::OpenConversation>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->userId, 9);
    EXPECT_TRUE(open->text.empty());
}

TEST_F(MessageWindowsTest, KeysOfTheMessageWindows)
{
    QPointer<HMsgWindow> message = new HMsgWindow(Context(), "bob", 5, 128, "hi");
    message->show();
    message->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(message));
    QTest::keyClick(message->TextView(), Qt::Key_R, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(OpenWindows<HSendMsgWindow>().size(), 1u) << "Ctrl-R replies";
    message->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(message));
    QTest::keyClick(message->TextView(), Qt::Key_Escape, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(message.isNull()) << "Ctrl-Escape closes";

    QPointer<HSendMsgWindow> send = OpenWindows<HSendMsgWindow>().front();
    send->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(send));
    // Ctrl+Tab writes a tab; Tab leaves the text, as in every other field.
    send->TextView()->setFocus();
    const QString before = send->TextView()->toPlainText();
    QTest::keyClick(send->TextView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(send->TextView()->toPlainText().size(), before.size() + 1);
    send->TextView()->setPlainText(before);
    QTest::keyClick(send->TextView(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), send->TextView()) << "Tab leaves the text";
    auto* sendButton = send->findChild<QPushButton*>(QStringLiteral("send"));
    ASSERT_TRUE(sendButton);
    EXPECT_EQ(sendButton->toolTip(), QStringLiteral("Send (Ctrl+Enter)"));
    send->TextView()->setFocus();
    QTest::keyClick(send->TextView(), Qt::Key_Return, Qt::ControlModifier);
    Settle();
    const kit::Message sent = Last(m_toApp, chatmsg::kSendMessage);
    ASSERT_NE(sent.Body<chatmsg::MessageInput>(), nullptr);
    EXPECT_EQ(sent.Body<chatmsg::MessageInput>()->text, ">hi\n")
        << "Ctrl-Enter sends the quoted text";
    if (send) send->close();
}

TEST_F(MessageWindowsTest, ConversationLinesNameTheirSenderInTheNickColourEachOnItsOwnLine)
{
    QPointer<HMsgChatWindow> w = new HMsgChatWindow(Context(), QStringLiteral("bob"), 9, 128);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Message Chat: bob"));
    EXPECT_EQ(w->size(), QSize(350, 250));
    EXPECT_TRUE(w->ChatLog()->isReadOnly());
    // The log above takes the room, the input below it only the lines written.
    EXPECT_LT(w->ChatLog()->geometry().bottom(), w->Input()->geometry().top());
    EXPECT_GE(w->ChatLog()->height(), HMsgChatWindow::kMinLogHeight);
    EXPECT_LT(w->Input()->height(), w->ChatLog()->height());
    ChatLogView* log = w->ChatLog();

    // Enter in the input sends, and the line shows at once without waiting for the server.
    w->Input()->setFocus();
    QTest::keyClicks(w->Input(), QStringLiteral("hi"));
    QTest::keyClick(w->Input(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(ColourAt(log, 0), kNickColour);
    const kit::Message sent = Last(m_toApp, chatmsg::kSendMessage);
    const auto* input = sent.Body<chatmsg::MessageInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text, "hi");
    EXPECT_EQ(input->userId, 9);
    // The server refused it (here: no connection): the window says so, and the line is back
    // in the input to be sent again.
    EXPECT_EQ(log->toPlainText(), QStringLiteral("unnamed: hi\n<< Not sent: not connected >>"));
    EXPECT_EQ(ColourAt(log, 9), kTextColour) << "what is said in the text colour";
    EXPECT_EQ(w->Input()->toPlainText(), QStringLiteral("hi"));
    w->Input()->clear();
    log->clear();

    w->MessageReceived(
        kit::Message::Of(H_MESSAGE_RECEIVED, hl::PrivateMessage{9, "bob", "caf\xc3\xa9\nyes"}));
    // Carried over from a message window.
    w->MessageReceived(kit::Message::Of(chatmsg::kOpenConversation,
                                        chatmsg::OpenConversation{9, "th\xc3\xa9", {}, false}));
    EXPECT_EQ(log->toPlainText(), QString::fromUtf8("bob: caf\xc3\xa9\nyes\nbob: th\xc3\xa9"));
    EXPECT_EQ(ColourAt(log, 0), kNickColour);
    EXPECT_EQ(ColourAt(log, 5), kTextColour);
    EXPECT_EQ(ColourAt(log, 10), kTextColour);
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSoundChat), 3) << "every line plays the chat sound";
    EXPECT_NE(w->Caption()->text(), HCaption::Text(0, 0)) << "the caption shows the last line";
    EXPECT_FALSE(w->Caption()->text().contains(QStringLiteral("user"))) << "nobody to count";

    // An empty input sends nothing.
    w->MessageReceived(kit::Message(chatmsg::kSendMessage));
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSendMessage), 1);

    // After the history, a mark and the going offline and back: each on a line of its own,
    // and with time stamps on, each said line begins with its time.
    log->clear();
    ChatHistory::Show(*log, {"bob: earlier"}, ChatHistory::HistoryMark(), kTextColour, Qt::white);
    Prefs().SetData("timestamp", true);
    w->MessageReceived(kit::Message::Of(H_MESSAGE_RECEIVED, hl::PrivateMessage{9, "bob", "now"}));
    w->SetOffline(QStringLiteral("Disconnected"));
    w->SetOnline();
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << log->toPlainText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("bob: earlier"));
    EXPECT_EQ(lines[1], ChatHistory::HistoryMark());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d\\] bob: now$"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("<< Disconnected >>"));
    EXPECT_EQ(lines[4], QStringLiteral("<< bob is here again >>"));
    Prefs().SetData("timestamp", false);
}

TEST_F(MessageWindowsTest, AUserDroppedOnAConversationIsNotGreetedInThePublicChat)
{
    QPointer<HMsgChatWindow> w = new HMsgChatWindow(Context(), QStringLiteral("bob"), 9, 128);
    w->show();
    kit::Message user(HUserList::kUserDragCode);
    user.AddInt32("sock", 7);
    user.AddString("nick", "carol");
    QMimeData mime;
    const std::string flat = user.Flatten();
    mime.setData(QLatin1String(HUserList::kMessageMimeType),
                 QByteArray(flat.data(), qsizetype(flat.size())));

    QWidget* viewport = w->ChatLog()->viewport();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    Settle();
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Count(m_toApp, FourCC("CHIC")), 0) << "a conversation's greeting is not public chat";
    EXPECT_EQ(Count(m_toApp, FourCC("PCSM")), 0);
}

TEST_F(MessageWindowsTest, AConversationOpensAtTheSizeTheLastOneHad)
{
    QPointer<HMsgChatWindow> w = new HMsgChatWindow(Context(), QStringLiteral("bob"), 9, 128);
    w->show();
    EXPECT_EQ(w->size(), QSize(HMsgChatWindow::kWidth, HMsgChatWindow::kHeight));
    w->resize(420, 330);
    w->close();
    Settle();
    QPointer<HMsgChatWindow> again = new HMsgChatWindow(Context(), QStringLiteral("ann"), 3, 128);
    again->show();
    EXPECT_EQ(again->size(), QSize(420, 330));
    again->close();
    Settle();
}

TEST_F(MessageWindowsTest, LogoutNoticeAndClosingReport)
{
    QPointer<HMsgChatWindow> w = new HMsgChatWindow(Context(), QStringLiteral("bob"), 9, 128);
    w->show();
    QTest::keyClicks(w->Input(), QStringLiteral("are you th"));
    w->MessageReceived(kit::Message(chatmsg::kUserLoggedOut));
    EXPECT_TRUE(w->ChatLog()->toPlainText().isEmpty()) << "a notice without a name is ignored";
    EXPECT_TRUE(w->IsOnline());
    kit::Message logout(chatmsg::kUserLoggedOut);
    logout.AddString("nick", "bob");
    w->MessageReceived(logout);
    EXPECT_EQ(w->ChatLog()->toPlainText(), QStringLiteral("<< bob logout >>"));
    EXPECT_EQ(ColourAt(w->ChatLog(), 0), kNickColour);
    EXPECT_EQ(ColourAt(w->ChatLog(), 10), kNickColour);

    // What was being written stays, nothing goes to a user who is gone, and the input says why.
    EXPECT_FALSE(w->IsOnline());
    QTest::keyClick(w->Input(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Count(m_toApp, chatmsg::kSendMessage), 0);
    EXPECT_EQ(w->Input()->toPlainText(), QStringLiteral("are you th"));
    EXPECT_TRUE(w->Input()->isReadOnly());
    EXPECT_TRUE(w->Input()->placeholderText().startsWith(QStringLiteral("bob has left")));
    // Escape would throw the text away; Ctrl+W is asked for on purpose.
    QTest::keyClick(w, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(w.isNull());

    const int64_t id = HUserList::WindowId(w);
    w->close();
    Settle();
    EXPECT_TRUE(w.isNull());
    const kit::Message closed = Last(m_toApp, chatmsg::kConversationClosed);
    ASSERT_EQ(closed.what, chatmsg::kConversationClosed);
    const auto* body = closed.Body<chatmsg::ConversationClosed>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->window, id);
    EXPECT_EQ(body->userId, 9);
}

}  // namespace
