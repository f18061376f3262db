// The real program against the fake server: connect, log in, agreement, chat both ways, a user
// joining and leaving.
#include "FakeHotlineServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "chat/HSendMsgWindow.h"
#include "engine/HLProtocol.h"
#include "files/HDialog.h"
#include "kit/FourCC.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

// Gives the waits in this file one shared limit. A false result is reported by the caller: through
// EXPECT_TRUE where the test can go on, through ASSERT_TRUE where later lines depend on the
// condition.
bool WaitFor(const std::function<bool()>& done)
{
    return guitest::WaitFor(done, 10000);
}

// Looks for the text anywhere inside a visible window titled "Agreement". It is a substring match
// on plain text, in which paragraphs are separated by "\n", so callers search for line feeds even
// where the server sent "\r".
bool AgreementShown(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // topLevelWidgets() also lists hidden windows, so without the visibility check an
        // agreement that is closed but not yet deleted would still count as shown.
        if (!w->isVisible() || w->windowTitle() != QStringLiteral("Agreement")) continue;
        // findChildren searches the whole widget tree below the window, so the result does not
        // depend on how the text view is nested in the layout.
        for (auto* view : w->findChildren<QTextEdit*>())
            if (view->toPlainText().contains(text)) return true;
    }
    return false;
}

// An empty folder of the test's own, with the "data" folder the program reads.
fs::path FreshDir(const char* name)
{
    // The process id keeps parallel runs apart, the name keeps the tests of one run apart.
    // "kob-e2e-kick-" in process 4242 gives "kob-e2e-kick--4242", since a hyphen is added here as
    // well.
    const fs::path dir =
        fs::temp_directory_path() / (name + std::string("-") + std::to_string(getpid()));
    // Process ids are reused, so a folder left by an earlier run may be in the way. Removing a
    // path that does not exist is no error.
    fs::remove_all(dir);
    // Creates both levels at once. The "config" and "Bookmarks" paths that the tests pass to HApp
    // are not created here.
    fs::create_directories(dir / "data");
    return dir;
}

}  // namespace

// The server runs its script on a second thread while the test thread runs the real HApp and its
// windows. The two are kept in step by a promise, which hands over the chat line the server read,
// and by two flags: bobSeen allows the leave, done allows the connection to end.
TEST(EndToEnd, ConnectLoginAgreementChatJoinAndLeave)
{
    const fs::path dir = FreshDir("kob-e2e-");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::promise<std::string> chatSent;
    std::atomic<bool> bobSeen{false}, done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        // Returning early ends the thread, so the join at the end still succeeds. The promise then
        // stays unset, and the test thread notices through its own waits.
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.serverName = "Town Hall";
        // Another "tester" with another icon is not us; the one with our icon is.
        script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice"),
                        FakeHotlineConnection::UserEntry(4, 200, 0, "tester"),
                        FakeHotlineConnection::UserEntry(5, 137, 0, "tester")};
        if (!client->ServeLogin(script)) return;
        // The agreement is sent with a carriage return between its lines; the test later expects a
        // line feed in the window, so this also covers the conversion on the way in.
        client->Send(FakeHotlineConnection::Unsolicited(109).AddText(101, "Be nice\rand welcome"));
        auto chat = client->ReadTransactionOfType(105, std::chrono::seconds(10));
        chatSent.set_value(chat ? std::string(chat->Fields().Text(101)) : "<none>");
        client->Send(
            FakeHotlineConnection::Unsolicited(106).AddText(101, "\r        alice:  hi there"));
        client->Send(FakeHotlineConnection::Unsolicited(301)
                         .AddInt16(103, 2)
                         .AddInt16(104, 129)
                         .AddInt16(112, 0)
                         .AddText(102, "bob"));
        // At most 500 sleeps of 20 ms, about 10 seconds. The leave must wait for bobSeen: sent
        // straight after the join, both could be handled between two looks at the list, and the
        // count of 4 would be missed.
        for (int i = 0; i < 500 && !bobSeen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client->Send(FakeHotlineConnection::Unsolicited(302).AddInt16(103, 2));
        // The connection object belongs to this lambda and goes when it returns. Staying here
        // keeps the client connected while the test thread makes its last checks.
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        // The inner scope destroys the app before the thread is joined and the folder deleted, so
        // nothing of the app is still using either.
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        // The preferences are set before Start(), which begins the connection, because the nick
        // and icon are what the own row is recognised by.
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("icon", int32_t(137));
        app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();

        EXPECT_TRUE(WaitFor([&] {
            // The three escaped bytes are the UTF-8 form of an en dash, hence fromUtf8. The space
            // after \x93 also ends the hex escape; a following letter from A to F would be read as
            // part of it.
            return window->windowTitle() ==
                   QString::fromUtf8("Kobaltrine \xE2\x80\x93 Connected to Town Hall");
        }));
        EXPECT_TRUE(app.IsConnected());
        EXPECT_EQ(app.Login(), "guest");
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 3; }));
        // Rows count from 0: alice is 0, the "tester" with icon 200 is 1, the one with icon 137 is
        // 2. Matching by nick alone would stop at row 1.
        ASSERT_EQ(window->UserList()->OwnRow(), 2) << "one's own row is marked";
        EXPECT_TRUE(WaitFor([] { return AgreementShown(QStringLiteral("Be nice\nand welcome")); }));

        window->ChatInput()->setPlainText(QStringLiteral("hello\nworld"));
        window->MessageReceived(kit::Message(kit::FourCC("CHIC")));
        // A promise gives out its future once; a second get_future() would throw, so the future is
        // kept for both the wait and the read.
        auto sent = chatSent.get_future();
        // A wait of zero seconds just asks for the state. Calling get() at once would block the
        // GUI thread with no time limit.
        EXPECT_TRUE(WaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // EXPECT_TRUE does not stop the test, so readiness is checked again; get() on a future
        // that is not ready would hang here.
        if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            EXPECT_EQ(sent.get(), "hello\rworld") << "line feeds go out as carriage returns";
        }

        EXPECT_TRUE(WaitFor([&] {
            return window->ChatLog()->toPlainText().contains(QStringLiteral("alice:  hi there"));
        }));
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 4; })) << "bob joined";
        // Bob's arrival must not move the mark: the own row is still 2 although the list now has
        // four entries.
        EXPECT_EQ(window->UserList()->OwnRow(), 2);
        // Set after the four rows were seen, this lets the server thread send bob's leave.
        bobSeen = true;
        EXPECT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 3; })) << "bob left";
        done = true;
    }
    done = true;
    bobSeen = true;
    // The thread holds references to the locals of this test, so it has to end before they do.
    // With both flags set its sleeping loops finish within about 20 ms.
    serverSide.join();
    fs::remove_all(dir);
}

// Two servers run at once and one app moves from the first to the second without disconnecting in
// between. The window title shows which login is complete, and the chat log must then explain the
// change.
TEST(EndToEnd, ConnectingElsewhereSaysInTheNewChatWhichServerWasLeft)
{
    const fs::path dir = FreshDir("kob-e2e-elsewhere");
    kobtest::FakeHotlineServer first, second;
    ASSERT_TRUE(first.Start() && second.Start());
    std::atomic<bool> done{false};
    // Both threads share this script and differ in server and name. Each logs its client in and
    // then holds its end open until done is set or about 10 seconds have passed.
    auto serve = [&](kobtest::FakeHotlineServer& server, const char* name) {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.serverName = name;
        if (!client->ServeLogin(script)) return;
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    std::thread one([&] { serve(first, "Town Hall"); });
    std::thread two([&] { serve(second, "Harbour"); });
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(first.Port())});
        HWindow* window = app.MainWindow();
        // The move makes sense once the first session is up, so a failure here stops the test.
        ASSERT_TRUE(
            WaitFor([&] { return window->windowTitle().endsWith(QStringLiteral("Town Hall")); }));

        // The first connection is still open when this arrives. The bookmark names the same
        // address, so the port alone tells the two servers apart.
        app.MessageReceived(
            kit::Message::Of(kit::FourCC("CCRM"), Bookmark{"127.0.0.1", "", "", second.Port()}));
        ASSERT_TRUE(
            WaitFor([&] { return window->windowTitle().endsWith(QStringLiteral("Harbour")); }));
        const QString expected =
            QStringLiteral("Disconnected from Town Hall (127.0.0.1:%1) to connect to 127.0.0.1:%2.")
                .arg(first.Port())
                .arg(second.Port());
        // Read once, without a wait: the line has to be in the log by the time the title names the
        // new server. On failure the whole log is printed.
        EXPECT_TRUE(window->ChatLog()->toPlainText().contains(expected))
            << window->ChatLog()->toPlainText().toStdString();
        done = true;
    }
    done = true;
    one.join();
    two.join();
    fs::remove_all(dir);
}

// The server thread advances as the user acts: it waits for the agreement to be accepted, then for
// a kick, and answers the kick by reporting that bob left. The test thread drives the same steps
// through the keyboard, the buttons and window messages.
TEST(EndToEnd, FocusAfterLoginEnterOnAUserAndAKickThatAsksFirst)
{
    const fs::path dir = FreshDir("kob-e2e-kick-");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::promise<int64_t> kicked;
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice"),
                        FakeHotlineConnection::UserEntry(5, 128, 0, "bob"),
                        FakeHotlineConnection::UserEntry(7, 128, 0, "carol")};
        if (!client->ServeLogin(script)) return;
        client->Send(FakeHotlineConnection::Unsolicited(109).AddText(101, "Rules"));
        auto agreed = client->ReadTransactionOfType(hl::TRAN_AGREED, std::chrono::seconds(20));
        // The kick is awaited only if the agreement was accepted; otherwise the empty optional
        // skips a further wait of 20 seconds.
        auto kick =
            agreed ? client->ReadTransactionOfType(110, std::chrono::seconds(20)) : std::nullopt;
        // Set in both cases, with -1 when no kick came, so the test thread gets a value to compare
        // instead of waiting for one.
        kicked.set_value(kick ? kick->Fields().Integer(103, -1) : -1);
        // The leave always names user 5, whatever the kick said. A kick of the wrong user
        // therefore shows in the promised value, not in the list.
        if (kick) client->Send(FakeHotlineConnection::Unsolicited(302).AddInt16(103, 5));
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        HUserList* users = window->UserList();
        ASSERT_TRUE(WaitFor([&] { return users->CountItems() == 3; }));
        ASSERT_TRUE(WaitFor([] { return AgreementShown(QStringLiteral("Rules")); }));

        // Once the agreement is read, the keyboard is in the chat input.
        // Agreed with its default button, as Enter does.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Agreement"))
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->isDefault()) b->click();
        // Focus may move some time after the button's click, so it is awaited rather than read
        // once.
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == window->ChatInput(); }));

        // Enter on a user opens the conversation, as a double click does.
        users->setFocus();
        // Row 1 is bob, whose user id is 5. The list works with rows, while FindMsgChat() and the
        // kick work with ids.
        users->setCurrentRow(1);
        QTest::keyClick(users, Qt::Key_Return);
        EXPECT_TRUE(WaitFor([&] { return window->FindMsgChat(5) != nullptr; }));
        // Looked up again because the expectation above does not stop the test, and the
        // conversation may not be there.
        if (HMsgChatWindow* chat = window->FindMsgChat(5)) chat->close();

        // Kick asks first; the answer kicks the user it named, and the next one is selected.
        users->setCurrentRow(1);
        window->MessageReceived(kit::Message(kit::FourCC("MKIU")));
        // There is no wait, so the box must exist when MessageReceived() returns. A question that
        // ran its own event loop inside that call would leave the test stuck, with nobody to
        // answer it.
        auto* question = window->findChild<QMessageBox*>(QStringLiteral("kickquestion"));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QStringLiteral("Disconnect bob?"));
        users->setCurrentRow(0);  // what is selected meanwhile does not matter
        users->setCurrentRow(1);
        question->button(QMessageBox::Cancel)->click();
        window->MessageReceived(kit::Message(kit::FourCC("MKIU")));
        question = window->findChild<QMessageBox*>(QStringLiteral("kickquestion"));
        ASSERT_NE(question, nullptr);
        // The button is found by its label, so the wording is part of what the test fixes.
        // buttons() returns a list of its own, which stays valid while a click closes the box.
        for (QAbstractButton* b : question->buttons())
            if (b->text() == QStringLiteral("Disconnect")) b->click();
        auto sent = kicked.get_future();
        ASSERT_TRUE(WaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(sent.get(), 5) << "one kick, after the second question only";
        // With bob gone, carol moves from row 2 to row 1, and the selection has to end on her.
        ASSERT_TRUE(WaitFor([&] { return users->CountItems() == 2; }));
        ASSERT_NE(users->SelectedUser(), nullptr);
        EXPECT_EQ(users->SelectedUser()->Nick(), QStringLiteral("carol"));
        done = true;
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}

// The server refuses the first message and accepts the second. In between, the window must stay
// open with its text, so the second attempt sends the same words without typing them again.
TEST(EndToEnd, ASentMessageIsKeptUntilTheServerTakesIt)
{
    const fs::path dir = FreshDir("kob-e2e-msg-");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<int> messages{0};
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.users = {FakeHotlineConnection::UserEntry(5, 128, 0, "bob")};
        if (!client->ServeLogin(script)) return;
        // The first is refused with the server's reason, the second taken.
        auto first = client->ReadTransactionOfType(108, std::chrono::seconds(20));
        if (!first) return;
        // Counted before the reply goes out, so once the window has reacted to a reply the count
        // already includes that message.
        ++messages;
        // The reply carries the id of the request it answers, the error code 1 and the reason as
        // text; the reason reappears in the window's prompt. The second reply has neither code nor
        // text and counts as acceptance.
        client->Send(FakeHotlineConnection::Reply(first->Id(), 1).AddText(100, "bob is busy"));
        auto second = client->ReadTransactionOfType(108, std::chrono::seconds(20));
        if (!second) return;
        ++messages;
        client->Send(FakeHotlineConnection::Reply(second->Id()));
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        // Set before the session starts; with this off, the message command is expected to open an
        // HSendMsgWindow rather than a conversation.
        app.Prefs().SetData("msgchat", false);
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        ASSERT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 1; }));
        window->UserList()->setCurrentRow(0);
        window->MessageReceived(kit::Message(kit::FourCC("CHSM")));
        // A QPointer turns null when its window is deleted. That makes it usable for finding the
        // window now and for proving later that it went, where a plain pointer would dangle.
        QPointer<HSendMsgWindow> send;
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<HSendMsgWindow*>(w); s && s->isVisible()) send = s;
            return !send.isNull();
        }));
        send->TextView()->setPlainText(QStringLiteral("lunch?"));
        send->MessageReceived(kit::Message(kit::FourCC("SMSM")));
        // The pointer is tested first because the window could be deleted while the events of this
        // wait are handled.
        EXPECT_TRUE(WaitFor([&] {
            return send && send->Prompt()->text() == QStringLiteral("Not sent: bob is busy");
        }));
        ASSERT_FALSE(send.isNull());
        EXPECT_EQ(send->TextView()->toPlainText(), QStringLiteral("lunch?"));
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible())
                << "the window says it; no alert besides";

        send->MessageReceived(kit::Message(kit::FourCC("SMSM")));
        // Hiding the window would not satisfy this; the pointer becomes null on deletion.
        EXPECT_TRUE(WaitFor([&] { return send.isNull(); })) << "taken: the window goes";
        EXPECT_EQ(messages.load(), 2);
        done = true;
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}

// The server notes each step it receives as a line of text, and the finished list is compared as a
// whole. That checks content and order together, and an extra or repeated entry shows as well.
TEST(EndToEnd, PrivateChatFromCreationToLeaving)
{
    const fs::path dir = FreshDir("kob-e2e-pc-");
    // Decimal 4660, which is how the room id appears in the noted lines, as in "leave 4660".
    constexpr uint32_t kRoom = 0x1234;

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::mutex lock;
    std::vector<std::string> seen;  // what the server got, in order
    // The server thread adds while the GUI thread polls, so both go through the lock. seenCopy()
    // returns a copy, which lets its callers compare without holding it.
    auto note = [&](std::string s) {
        std::lock_guard guard(lock);
        seen.push_back(std::move(s));
    };
    auto seenCopy = [&] {
        std::lock_guard guard(lock);
        return seen;
    };
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        using std::chrono::seconds;
        auto client = server.Accept(seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.users = {FakeHotlineConnection::UserEntry(5, 128, 0, "bob")};
        if (!client->ServeLogin(script)) return;

        auto create = client->ReadTransactionOfType(112, seconds(10));
        if (!create) return;
        // Notes the width of the invited user's id as well as its value, so an id sent in four
        // bytes would fail although it still reads as 5.
        note("create " + std::to_string(create->Fields().Integer(103, -1)) + " in " +
             std::to_string(create->Fields().Find(103)->data.size()) + " bytes");
        // The creator is in the room with the reply; the invited user joins later.
        client->Send(FakeHotlineConnection::Reply(create->Id())
                         .AddInt16(103, 1)
                         .AddInt16(104, 137)
                         .AddInt16(112, 0)
                         .AddText(102, "tester")
                         .AddInt32(114, kRoom));
        client->Send(FakeHotlineConnection::Unsolicited(117)
                         .AddInt32(114, kRoom)
                         .AddInt16(103, 5)
                         .AddInt16(104, 128)
                         .AddInt16(112, 0)
                         .AddText(102, "bob"));
        client->Send(
            FakeHotlineConnection::Unsolicited(119).AddInt32(114, kRoom).AddText(115, "Lobby"));
        // The room id is what separates this from a line for the main chat, and the text is looked
        // for in the room's own log.
        client->Send(FakeHotlineConnection::Unsolicited(106)
                         .AddText(101, "\r          bob:  welcome in")
                         .AddInt32(114, kRoom));
        // Reads the next transaction of whatever type, instead of skipping to the expected one.
        // Anything sent between the creation and the chat line is noted as unexpected and breaks
        // the final comparison.
        auto line = client->ReadTransaction(seconds(10));
        if (!line) return;
        if (line->Type() != 105) note("unexpected " + std::to_string(line->Type()));
        note("chat " + std::string(line->Fields().Text(101)) + " " +
             std::to_string(line->Fields().Integer(114, -1)));
        auto topic = client->ReadTransactionOfType(120, seconds(10));
        if (!topic) return;
        note("topic " + std::string(topic->Fields().Text(115)));
        // The new topic is announced back to the client, as a server does for everyone in the
        // room.
        client->Send(FakeHotlineConnection::Unsolicited(119)
                         .AddInt32(114, kRoom)
                         .AddText(115, std::string(topic->Fields().Text(115))));
        auto leave = client->ReadTransactionOfType(116, seconds(10));
        if (leave) note("leave " + std::to_string(leave->Fields().Integer(114, -1)));
        for (int i = 0; i < 250 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        ASSERT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 1; }));

        window->UserList()->setCurrentRow(0);
        window->MessageReceived(kit::Message(kit::FourCC("UWCC")));
        ASSERT_TRUE(WaitFor([&] { return app.PrvChatWindows().size() == 1; }));
        HPrvChatWindow* room = app.PrvChatWindows().front();
        EXPECT_TRUE(WaitFor([&] { return room->MemberList()->CountItems() == 2; }));
        // Guards the access to row 0, since the expectation above lets the test go on with an
        // empty list.
        ASSERT_GE(room->MemberList()->CountItems(), 1);
        // The creator comes from the reply and bob from the join sent after it, so "tester" is in
        // row 0.
        EXPECT_EQ(room->MemberList()->UserItemAt(0)->Nick(), QStringLiteral("tester"));
        EXPECT_TRUE(
            WaitFor([&] { return room->windowTitle() == QStringLiteral("Private Chat:Lobby"); }));
        EXPECT_TRUE(WaitFor([&] {
            return room->ChatLog()->toPlainText().contains(QStringLiteral("bob:  welcome in"));
        }));

        room->Input()->setPlainText(QStringLiteral("hi room"));
        room->MessageReceived(kit::Message(kit::FourCC("PCIC")));
        // Two notes, the creation and the chat line. Using at least rather than exactly keeps the
        // wait from hanging on an extra "unexpected" note; the final comparison reports that.
        EXPECT_TRUE(WaitFor([&] { return seenCopy().size() >= 2; }));

        room->MessageReceived(kit::Message(kit::FourCC("PCHT")));
        HDialog* dialog = nullptr;
        // The condition also stores the dialog it finds, so the pointer can be used after the
        // wait; it stays null if none appears.
        EXPECT_TRUE(WaitFor([&] { return (dialog = room->findChild<HDialog*>()) != nullptr; }));
        if (dialog) {
            dialog->TextField()->setText(QStringLiteral("Games"));
            dialog->Button()->click();
        }
        EXPECT_TRUE(
            WaitFor([&] { return room->windowTitle() == QStringLiteral("Private Chat:Games"); }));

        room->close();
        // The fourth note is the leave, which closing the window has to cause on its own.
        EXPECT_TRUE(WaitFor([&] { return seenCopy().size() >= 4; }));
        EXPECT_TRUE(app.PrvChatWindows().empty());
        done = true;
    }
    done = true;
    serverSide.join();
    const std::vector<std::string> expected = {"create 5 in 2 bytes",
                                               "chat hi room " + std::to_string(kRoom),
                                               "topic Games", "leave " + std::to_string(kRoom)};
    // Compared after the join, when no further note can be added.
    EXPECT_EQ(seenCopy(), expected);
    fs::remove_all(dir);
}

// The server plays the login by hand so that it can hold back the reply. loginSeen tells the test
// that the client is waiting, and answer tells the server to reply; whatever arrives between the
// two is recorded.
TEST(EndToEnd, NothingThatNeedsASessionGoesOutBeforeTheLoginReply)
{
    const fs::path dir = FreshDir("kob-e2e-early-");
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> loginSeen{false}, answer{false}, done{false};
    // Needs no lock: the server thread alone writes it, and the test reads it after the join.
    std::vector<uint16_t> beforeReply;
    std::promise<std::string> chatSent;
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        auto login = client->ReadTransactionOfType(hl::TRAN_LOGIN, std::chrono::seconds(10));
        if (!login) return;
        loginSeen = true;
        // Reads in slices of 20 ms so that the flags are looked at often, even when the client
        // sends nothing.
        while (!answer && !done) {
            if (auto t = client->ReadTransaction(std::chrono::milliseconds(20)))
                beforeReply.push_back(t->Type());
        }
        client->Send(FakeHotlineConnection::Reply(login->Id())
                         .AddInt16(hl::FIELD_VERSION, 190)
                         .AddText(hl::FIELD_SERVER_NAME, "Slow Hall"));
        while (!done) {
            auto t = client->ReadTransaction(std::chrono::milliseconds(50));
            if (!t) continue;
            // An empty reply is enough to let the client finish its login; this test does not look
            // at the user list.
            if (t->Type() == hl::TRAN_USER_LIST) {
                client->Send(FakeHotlineConnection::Reply(t->Id()));
            } else if (t->Type() == hl::TRAN_CHAT_SEND) {
                // A promise can be set once, so the loop ends with the first chat line; a second
                // set_value() would throw.
                chatSent.set_value(t->Fields().Text(hl::FIELD_DATA));
                break;
            } else if (t->Type() != hl::TRAN_USER_CHANGE &&
                       t->header.typeWord != hl::TYPEWORD_KOBALTRINE_MODE) {
                client->DropOrFail(*t, "the login's requests or the chat line");
            }
        }
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        EXPECT_TRUE(WaitFor([&] { return loginSeen.load(); }));
        // Typed and sent while the login waits for its reply: it stays in the input.
        window->ChatInput()->setPlainText(QStringLiteral("early"));
        window->MessageReceived(kit::Message(kit::FourCC("CHIC")));
        // That something is not sent cannot be waited for, so the test allows time for a wrong
        // send before it checks that the text is still in the input.
        guitest::Settle(300);
        EXPECT_EQ(window->ChatInput()->toPlainText(), QStringLiteral("early"));
        answer = true;
        EXPECT_TRUE(WaitFor([&] { return app.IsLoggedIn(); }));
        // The same command as before, with nothing retyped: the text kept in the input is what
        // goes out now.
        window->MessageReceived(kit::Message(kit::FourCC("CHIC")));
        auto sent = chatSent.get_future();
        EXPECT_TRUE(WaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            EXPECT_EQ(sent.get(), "early");
        }
        done = true;
    }
    done = true;
    serverSide.join();
    // The final proof that the early line stayed back: had it been sent before the reply, its type
    // would be in this list.
    EXPECT_TRUE(std::find(beforeReply.begin(), beforeReply.end(), hl::TRAN_CHAT_SEND) ==
                beforeReply.end());
    fs::remove_all(dir);
}

// Quit ends the program from any state: a conversation in its own window, a tool tip showing,
// the transfer list (which only hides when closed) and an invitation nobody answered.
TEST(EndToEnd, QuitClosesEveryWindowEndsTheConnectionAndLeavesTheEventLoop)
{
    const fs::path dir = FreshDir("kob-e2e-quit-");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> closedByClient{false}, done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice"),
                        FakeHotlineConnection::UserEntry(5, 128, 0, "bob")};
        if (!client->ServeLogin(script)) return;
        // An invitation to a private chat that stays unanswered.
        client->Send(
            FakeHotlineConnection::Unsolicited(113).AddInt32(114, 77).AddInt16(103, 5).AddText(
                102, "bob"));
        // Waits longer than the 8 seconds after which the test gives up on the quit, so the server
        // is still watching when the client goes.
        closedByClient = client->WaitForClientClose(std::chrono::seconds(20));
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });

    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("nick", std::string("tester"));
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        HWindow* window = app.MainWindow();
        HUserList* users = window->UserList();
        ASSERT_TRUE(WaitFor([&] { return users->CountItems() == 2; }));
        users->setCurrentRow(1);
        QTest::keyClick(users, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return window->FindMsgChat(5) != nullptr; }));
        // The invitation has to be on screen before the quit, or the test would not cover it.
        ASSERT_TRUE(WaitFor([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle().contains(QStringLiteral("Invitation")))
                    return true;
            return false;
        }));
        QPointer<HMsgChatWindow> chat = window->FindMsgChat(5);
        chat->activateWindow();
        // A tool tip is a top-level widget too, so the visibility check after the quit includes
        // it.
        QToolTip::showText(chat->geometry().center(), QStringLiteral("a tip"), chat);
        guitest::Settle();

        // Ctrl+Q from the conversation window, which is not the main one.
        QTimer::singleShot(0, chat, [&] { QTest::keyClick(chat, Qt::Key_Q, Qt::ControlModifier); });
        // A quit that does not come back in time is the fault this test is for.
        QTimer::singleShot(8000, [] { QCoreApplication::exit(99); });
        // Both timers fire inside this loop: the key press has to happen here, since there is no
        // loop to leave before exec() starts. A proper quit returns 0, while the 8 second timer
        // makes it return 99.
        EXPECT_EQ(QApplication::exec(), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
        EXPECT_TRUE(chat.isNull()) << "the conversation window closed and went";
        EXPECT_FALSE(app.IsConnected());
        // The server notices the close on its own thread, possibly a little later than the app
        // reports it, so this is awaited.
        EXPECT_TRUE(WaitFor([&] { return closedByClient.load(); }));
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}
