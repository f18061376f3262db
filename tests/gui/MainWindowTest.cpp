#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HCaption.h"
#include "dialogs/HBookmarksWindow.h"
#include "engine/HLMessages.h"
#include "engine/SessionMessages.h"
#include "engine/UserMessages.h"
#include "kit/AlertRequest.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "transferui/HTaskWindow.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using kit::FourCC;

using guitest::Settle;
using guitest::WaitFor;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-main-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        m_app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        m_app->SetObserver([this](const kit::Message& m) { m_seen.push_back(m); });
        m_app->Start();
        m_window = m_app->MainWindow();
        // Fixed colours, whatever the desktop's palette makes the defaults.
        m_app->Prefs().SetData("font_color", kit::Color{0, 255, 0, 255});
        m_app->Prefs().SetData("nick_color", kit::Color{255, 0, 0, 255});
        m_window->MessageReceived(kit::Message(FourCC("MSEF")));
    }
    void TearDown() override
    {
        m_app.reset();
        fs::remove_all(m_dir);
    }

    int CountSeen(uint32_t what) const
    {
        int n = 0;
        for (const auto& m : m_seen) n += m.what == what;
        return n;
    }
    QString LogText() const { return m_window->ChatLog()->toPlainText(); }
    // The colour of the character at a position of the log (LF counts as one position).
    QColor ColourAt(int position) const
    {
        QTextCursor c(m_window->ChatLog()->document());
        c.setPosition(position + 1);
        return c.charFormat().foreground().color();
    }
    void Chat(const std::string& text)
    {
        hl::ChatReceived line;
        line.text = text;
        m_window->MessageReceived(kit::Message::Of(H_CHAT_RECEIVED, line));
    }
    void UserChanged(uint16_t sock, const std::string& nick, uint32_t what = H_USER_CHANGED)
    {
        const hl::User user{sock, 128, 0, nick};
        m_window->MessageReceived(what == H_USER_ADDED
                                      ? kit::Message::Of(what, hl::UserList{{user}})
                                      : kit::Message::Of(what, hl::UserChanged{user}));
    }

    fs::path m_dir;
    std::unique_ptr<HApp> m_app;
    HWindow* m_window = nullptr;
    std::vector<kit::Message> m_seen;
};

const QColor kNick(255, 0, 0);
const QColor kText(0, 255, 0);

}  // namespace

TEST_F(MainWindowTest, SpeakerLinesColourTheNickPartAndStampTheTime)
{
    // A server line: line break, nick right-aligned in 13 columns, colon at byte 14.
    Chat("\n        alice:  hello");
    EXPECT_EQ(LogText(), QStringLiteral("\n        alice:  hello"));
    EXPECT_EQ(ColourAt(1), kNick);
    EXPECT_EQ(ColourAt(14), kNick) << "the colon is the nick's";
    EXPECT_EQ(ColourAt(15), kText);

    m_window->ChatLog()->clear();
    m_app->Prefs().SetData("timestamp", true);
    Chat("\n        alice:  hello\n          bob:  hi");
    const QStringList lines = LogText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << "two server lines, each on its own";
    for (const QString& line : {lines[1], lines[2]}) {
        EXPECT_TRUE(line.startsWith(QLatin1Char('['))) << line.toStdString();
        EXPECT_EQ(line.mid(6, 1), QStringLiteral("]"));
    }
    EXPECT_EQ(ColourAt(22), kNick) << "the stamp moves the text start to 23";
    EXPECT_EQ(ColourAt(23), kText);
}

TEST_F(MainWindowTest, LinesWithoutASpeakerAreTextColouredAndUnstamped)
{
    m_app->Prefs().SetData("timestamp", true);
    Chat("\nWelcome to the server");
    EXPECT_EQ(LogText(), QStringLiteral("\nWelcome to the server"));
    EXPECT_EQ(ColourAt(1), kText);
    EXPECT_EQ(ColourAt(15), kText);
}

TEST_F(MainWindowTest, OwnNickPastTheFourteenthCharacterPlaysTheNickSound)
{
    m_app->Prefs().SetData("nick", std::string("Alice"));
    Chat("\n          bob:  hey ALICE!");
    Settle();
    EXPECT_EQ(CountSeen(FourCC("SDNT")), 1);
    Chat("\n        Alice:  hi all");
    Settle();
    EXPECT_EQ(CountSeen(FourCC("SDNT")), 1) << "the nick within the first 14 alone doesn't count";
}

TEST_F(MainWindowTest, JoinsAndLeavesFollowShowLoginAndAlwaysSound)
{
    UserChanged(7, "bob");
    Settle();
    EXPECT_TRUE(LogText().isEmpty());
    EXPECT_EQ(CountSeen(FourCC("SDLI")), 1);
    EXPECT_EQ(m_window->UserList()->CountItems(), 1);

    UserChanged(7, "bobby");  // known id: a change, no join
    Settle();
    EXPECT_EQ(CountSeen(FourCC("SDLI")), 1);
    EXPECT_EQ(m_window->UserList()->CountItems(), 1);

    m_app->Prefs().SetData("showlogin", true);
    UserChanged(8, "carol");
    EXPECT_TRUE(LogText().contains(QStringLiteral("<<<  carol has joined. (")));
    EXPECT_TRUE(LogText().endsWith(QStringLiteral(")   >>>")));

    m_window->MessageReceived(kit::Message::Of(H_USER_REMOVED, hl::UserLeft{7}));
    Settle();
    EXPECT_TRUE(LogText().contains(QStringLiteral("<<<  bobby has left. (")));
    EXPECT_EQ(CountSeen(FourCC("SDLO")), 1);
    EXPECT_EQ(m_window->UserList()->CountItems(), 1);

    UserChanged(9, "dave", H_USER_ADDED);  // from the user list reply: silent
    Settle();
    EXPECT_EQ(CountSeen(FourCC("SDLI")), 2);
    // The list reply after a change that came first lists nobody twice.
    UserChanged(9, "dave2", H_USER_ADDED);
    Settle();
    EXPECT_EQ(m_window->UserList()->CountItems(), 2);
    EXPECT_EQ(m_window->UserList()->UserItemAt(m_window->UserList()->IndexOfUser(9))->Nick(),
              QStringLiteral("dave2"));
    m_window->MessageReceived(kit::Message(MSG_REMOVE_ALL_USERS));
    EXPECT_EQ(m_window->UserList()->CountItems(), 0);
}

TEST_F(MainWindowTest, AUserListInOneMessageFillsTheRowsInOrderSilently)
{
    hl::UserList list;
    for (const auto& [sock, nick] :
         {std::pair<uint16_t, const char*>{4, "ann"}, {2, "bob"}, {9, "cy"}, {2, "bob again"}}) {
        list.users.push_back(hl::User{sock, uint16_t(128 + sock), 0, nick});
    }
    m_window->MessageReceived(kit::Message::Of(H_USER_ADDED, list));
    Settle();
    HUserList* users = m_window->UserList();
    ASSERT_EQ(users->CountItems(), 3) << "a user named twice is listed once";
    const QStringList expected = {QStringLiteral("ann"), QStringLiteral("bob again"),
                                  QStringLiteral("cy")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(users->UserItemAt(i)->Nick(), expected[i]);
    EXPECT_EQ(users->UserItemAt(users->IndexOfUser(9))->IconNumber(), 137);
    EXPECT_EQ(CountSeen(FourCC("SDLI")), 0);
    EXPECT_FALSE(LogText().contains(QStringLiteral("has joined")));
    EXPECT_TRUE(WaitFor([&] { return m_window->Caption()->text() == QStringLiteral("3 users"); }));
}

TEST_F(MainWindowTest, CaptionCountsUsersInTheSingularAndPlural)
{
    EXPECT_EQ(m_window->Caption()->text(), QStringLiteral("0 users")) << "no chat yet to time";
    UserChanged(1, "a", H_USER_ADDED);
    EXPECT_TRUE(WaitFor([&] { return m_window->Caption()->text() == QStringLiteral("1 user"); }));
    UserChanged(2, "b", H_USER_ADDED);
    EXPECT_TRUE(WaitFor([&] { return m_window->Caption()->text() == QStringLiteral("2 users"); }));
    EXPECT_EQ(HCaption::Text(1, 0), QStringLiteral("1 user"));
    EXPECT_TRUE(HCaption::Text(2, 3600).startsWith(QStringLiteral("Last chat: ")));
    EXPECT_TRUE(HCaption::Text(2, 3600).endsWith(QStringLiteral("   2 users")));
}

TEST_F(MainWindowTest, BookmarksMenuFollowsTheFolderAndRejectsBadFiles)
{
    QMenu* menu = m_window->BookmarksMenu();
    ASSERT_EQ(menu->actions().size(), 4) << "add, edit, rescan and a separator";
    ASSERT_TRUE(
        BookmarkFile::Save(m_dir / "Bookmarks", "Town Hall", {"h.example", "me", "pw", 40000}));
    EXPECT_TRUE(WaitFor([&] { return menu->actions().size() == 5; })) << "the folder watch rescans";
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Town Hall"));

    menu->actions().back()->trigger();
    EXPECT_TRUE(WaitFor([&] { return CountSeen(FourCC("CCRM")) == 1; }));
    EXPECT_EQ(m_app->Address(), "h.example");
    EXPECT_EQ(m_app->Login(), "me");
    EXPECT_EQ(m_app->Port(), 40000);

    std::ofstream(m_dir / "Bookmarks" / "junk") << "not a bookmark";
    m_window->MessageReceived(kit::Message(FourCC("MREC")));
    ASSERT_EQ(menu->actions().size(), 6);
    kit::Message pick(FourCC("CBKM"));
    pick.AddString("name", "junk");
    m_window->MessageReceived(pick);
    Settle();
    bool alerted = false;
    for (const auto& m : m_seen)
        alerted |= m.what == kit::kAlertRequest && kit::AlertOf(m).text == "Bad bookmark file...";
    EXPECT_TRUE(alerted);
    EXPECT_EQ(CountSeen(FourCC("CCRM")), 1);

    // A name with "&" is shown as it is, not as a keyboard mnemonic.
    ASSERT_TRUE(
        BookmarkFile::Save(m_dir / "Bookmarks", "Tom & Jerry", {"t.example", "", "", 5500}));
    m_window->MessageReceived(kit::Message(FourCC("MREC")));
    bool shown = false;
    for (QAction* a : menu->actions()) shown |= a->iconText() == QStringLiteral("Tom & Jerry");
    EXPECT_TRUE(shown);
}

TEST(MainWindowBookmarks, AFolderMadeAfterTheStartIsWatchedOnceItExists)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-bmwatch-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        // Neither the bookmark folder nor its parent exists when the program starts.
        const fs::path bookmarks = dir / "share" / "kobaltrine" / "Bookmarks";
        HApp app(HApp::Options{dir / "config", bookmarks, dir / "data", {}});
        app.Start();
        QMenu* menu = app.MainWindow()->BookmarksMenu();
        ASSERT_EQ(menu->actions().size(), 4);
        ASSERT_TRUE(BookmarkFile::Save(bookmarks, "First", {"one.example", "", "", 5500}));
        EXPECT_TRUE(WaitFor([&] { return menu->actions().size() == 5; }))
            << "the first bookmark shows at once";
        ASSERT_TRUE(BookmarkFile::Save(bookmarks, "Second", {"two.example", "", "", 5500}));
        EXPECT_TRUE(WaitFor([&] { return menu->actions().size() == 6; }))
            << "and the folder itself is watched from then on";
    }
    fs::remove_all(dir);
}

TEST_F(MainWindowTest, TheTitleAndStatusLineAlwaysSayHowTheConnectionStands)
{
    auto label = [&] { return m_window->ConnectionLabel()->text(); };
    EXPECT_EQ(label(), QStringLiteral("Disconnected"));
    EXPECT_EQ(m_window->ChatLog()->placeholderText(), HWindow::HelpText());
    EXPECT_TRUE(HWindow::HelpText().contains(QStringLiteral("Ctrl+K")));
    EXPECT_TRUE(HWindow::HelpText().contains(QStringLiteral("Bookmarks")));

    const kit::Message connect = kit::Message::Of(
        FourCC("CCRM"), Bookmark{"127.0.0.1", "", "", 1});  // nothing listens there
    m_app->MessageReceived(connect);
    EXPECT_EQ(label(), QString::fromUtf8("Connecting\xE2\x80\xA6"));
    EXPECT_EQ(m_window->windowTitle(),
              QString::fromUtf8("Kobaltrine \xE2\x80\x93 Connecting\xE2\x80\xA6"));

    // The refused connect: its alert is the reason the line gives.
    ASSERT_TRUE(
        guitest::WaitFor([&] { return label().startsWith(QStringLiteral("Disconnected")); }));
    EXPECT_TRUE(label().startsWith(QStringLiteral("Disconnected: "))) << label().toStdString();
    EXPECT_EQ(m_window->windowTitle(), QString::fromUtf8("Kobaltrine \xE2\x80\x93 Disconnected"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();

    // A login accepted names the server, by its address until its name comes.
    m_app->MessageReceived(connect);
    m_app->MessageReceived(kit::Message(MSG_LOGGED_IN));
    EXPECT_EQ(label(), QStringLiteral("Connected to 127.0.0.1"));
    EXPECT_TRUE(m_window->ChatLog()->placeholderText().isEmpty());
    m_app->MessageReceived(
        kit::Message::Of(H_SERVER_VERSION_RECEIVED, hl::ServerIdentity{"Town Hall", 151}));
    EXPECT_EQ(label(), QStringLiteral("Connected to Town Hall"));
    EXPECT_EQ(m_window->windowTitle(),
              QString::fromUtf8("Kobaltrine \xE2\x80\x93 Connected to Town Hall"));
    EXPECT_EQ(m_app->ServerVersion(), 151);

    m_window->MessageReceived(kit::Message(FourCC("MDIC")));
    Settle();
    EXPECT_EQ(label(), QStringLiteral("Disconnected")) << "the user's own disconnect has no reason";
    EXPECT_EQ(m_window->ChatLog()->placeholderText(), HWindow::HelpText());
}

TEST_F(MainWindowTest, ChatNeedsAConnection)
{
    m_window->ChatInput()->setPlainText(QStringLiteral("hello"));
    m_window->MessageReceived(kit::Message(FourCC("CHIC")));
    Settle();
    EXPECT_EQ(CountSeen(FourCC("CHIC")), 0) << "nothing is sent while not connected";
    EXPECT_EQ(m_window->ChatInput()->toPlainText(), QStringLiteral("hello"));
    using enum MainCommand;
    for (const MainCommand command : {SendMessage, Kick, UserInfo, Disconnect})
        for (const CommandPlace place : {CommandPlace::Toolbar, CommandPlace::Menu})
            EXPECT_FALSE(m_window->Action(command, place)->isEnabled())
                << m_window->Action(command, place)->text().toStdString();
}

TEST_F(MainWindowTest, CommandsThatNeedAServerWaitForAConnection)
{
    using enum MainCommand;
    const std::pair<MainCommand, bool> expected[] = {
        {News, false},   {Files, false}, {Disconnect, false}, {Accounts, false},
        {Connect, true}, {Tasks, true},  {Servers, true},     {Preferences, true},
    };
    for (const auto& [command, enabled] : expected) {
        for (const CommandPlace place : {CommandPlace::Toolbar, CommandPlace::Menu}) {
            const QAction* action = m_window->Action(command, place);
            if (!action) continue;  // not offered there
            EXPECT_EQ(action->isEnabled(), enabled)
                << action->text().toStdString()
                << (enabled ? " needs no server" : ": not connected");
        }
    }
}

TEST_F(MainWindowTest, ShowTasksShowsTheTransferListBesideTheMainWindow)
{
    QWidget* tasks = m_app->TaskWindow();
    ASSERT_NE(tasks, nullptr);
    tasks->hide();
    m_window->setGeometry(20, 20, 300, 300);  // room beside it on the 800-wide screen
    tasks->move(m_window->pos());             // right behind the main window
    m_window->MessageReceived(kit::Message(FourCC("MFTR")));
    EXPECT_TRUE(tasks->isVisible());
    EXPECT_FALSE(tasks->frameGeometry().intersects(m_window->frameGeometry()));
    m_window->MessageReceived(kit::Message(FourCC("MFTR")));
    EXPECT_TRUE(tasks->isVisible()) << "shown again, not hidden";
    tasks->close();
    EXPECT_TRUE(tasks->isHidden());
    m_window->MessageReceived(kit::Message(FourCC("MFTR")));
    EXPECT_TRUE(tasks->isVisible());
}

TEST_F(MainWindowTest, AFirstStartGivesTheChatTheRoomAndTheUserListAColumn)
{
    m_window->show();
    QApplication::processEvents();
    auto* chat = m_window->findChild<QWidget*>(QStringLiteral("chatview"));
    auto* input = m_window->findChild<QWidget*>(QStringLiteral("textview"));
    auto* users = m_window->findChild<QWidget*>(QStringLiteral("userlist"));
    ASSERT_TRUE(chat && input && users);
    EXPECT_GT(chat->width(), 2 * users->width());
    EXPECT_GT(chat->height(), 2 * input->height());
    EXPECT_GE(users->width(), 150) << "names still fit";
}

namespace {

TEST_F(MainWindowTest, TheMenusSayWhatTheyDoAndEditBookmarksOpensTheEditor)
{
    QStringList titles;
    QStringList items;
    for (QAction* top : m_window->menuBar()->actions()) {
        titles << top->text();
        // Every item has a key of its own in its menu (a bookmark's name has none to give).
        QSet<QChar> keys;
        for (QAction* a : top->menu()->actions()) {
            if (a->isSeparator() || a->text().isEmpty()) continue;
            QString text = a->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (top->text() != QStringLiteral("&Bookmarks") || amp >= 0) {
                ASSERT_GE(amp, 0) << text.toStdString();
                EXPECT_FALSE(keys.contains(text[amp + 1].toLower())) << text.toStdString();
                keys.insert(text[amp + 1].toLower());
            }
            items << text.remove(QLatin1Char('&'));
        }
    }
    EXPECT_EQ(titles,
              (QStringList{"&File", "&Edit", "&Command", "&Bookmarks", "&Settings", "&Help"}));

    // "…" where more is asked before anything happens, and nowhere else.
    for (const char* text :
         {"Connect…", "Send Message…", "Kick User…", "Servers…", "Accounts…", "Broadcast…",
          "Add to Bookmarks…", "Edit Bookmarks…", "Preferences…", "About Kobaltrine…"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(text))) << text;
    for (const char* text : {"Disconnect", "Create Private Chat", "Get Info", "Ban User", "News",
                             "Files", "Tasks", "Rescan Bookmarks", "Open Downloads Folder", "Quit"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(text))) << text;
    for (const QString& item : items)
        EXPECT_FALSE(item.endsWith(QStringLiteral("..."))) << item.toStdString();

    m_window->Action(MainCommand::EditBookmarks)->trigger();
    Settle();
    auto* editor = m_window->findChild<HBookmarksWindow*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Bookmarks"));
    editor->close();
}

}  // namespace
