#include "dialogs/HBookmarksWindow.h"
#include "dialogs/HConnectWindow.h"
#include "dialogs/NumberControl.h"
#include "dialogs/PassControl.h"
#include "kit/AlertRequest.h"
#include "store/BookmarkFile.h"
#include "widgets/PasswordKeeper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Collector : kit::MessageTarget {
    std::vector<kit::Message> seen;
    bool Deliver(kit::Message message) override
    {
        seen.push_back(std::move(message));
        return true;
    }
};

// Types each character as a key of its own; unlike QTest::keyClicks this takes any character.
void Type(QWidget* widget, const char* utf8)
{
    for (QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// The mask must always stand for exactly the characters of the real text.
void ExpectMasked(const PassControl& field, const std::string& real)
{
    EXPECT_EQ(field.actualText(), real);
    EXPECT_EQ(field.text(), QString(PassControl::CountChars(real), QLatin1Char('*')));
}

TEST(PassControl, TypingMasksEachCharacterAndKeepsTheRealText)
{
    PassControl field;
    QTest::keyClicks(&field, QStringLiteral("ab"));
    Type(&field, "\xc3\xa9");  // é: two bytes, one mask
    ExpectMasked(field, "ab\xc3\xa9");
    EXPECT_EQ(field.text(), QStringLiteral("***"));

    // Undo and word deletion would desync the masks; Enter is left to the window.
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier);
    ExpectMasked(field, "ab\xc3\xa9");
}

TEST(PassControl, EditsAtTheCaretLikeAnyOtherField)
{
    PassControl field;
    QTest::keyClicks(&field, QStringLiteral("abcd"));
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string real;
        int caret;
    };
    const Step steps[] = {
        {"type in the middle",
         [&] {
             field.setCursorPosition(2);
             Type(&field, "\xc3\xa9");
         },
         "ab\xc3\xa9"
         "cd",
         3},
        {"backspace in the middle", [&] { QTest::keyClick(&field, Qt::Key_Backspace); }, "abcd", 2},
        {"delete after the caret", [&] { QTest::keyClick(&field, Qt::Key_Delete); }, "abd", 2},
        {"backspace at the start does nothing",
         [&] {
             field.setCursorPosition(0);
             QTest::keyClick(&field, Qt::Key_Backspace);
         },
         "abd", 0},
        {"delete at the end does nothing",
         [&] {
             field.setCursorPosition(3);
             QTest::keyClick(&field, Qt::Key_Delete);
         },
         "abd", 3},
        {"a selection in the middle is replaced",
         [&] {
             field.setSelection(1, 1);
             QTest::keyClicks(&field, QStringLiteral("XY"));
         },
         "aXYd", 3},
        {"a selection is deleted",
         [&] {
             field.setSelection(0, 2);
             QTest::keyClick(&field, Qt::Key_Backspace);
         },
         "Yd", 0},
        {"paste at the caret",
         [&] {
             field.setCursorPosition(1);
             QApplication::clipboard()->setText(QStringLiteral("pq"));
             QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
         },
         "Ypqd", 3},
    };
    for (const Step& step : steps) {
        step.act();
        ExpectMasked(field, step.real);
        EXPECT_EQ(field.cursorPosition(), step.caret) << step.what;
    }
}

TEST(PassControl, PasteGoesIntoTheRealTextAndNeverShows)
{
    PassControl field;
    QTest::keyClicks(&field, QStringLiteral("a"));
    QApplication::clipboard()->setText(QString::fromUtf8("s\xc3\xa9\ncret"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    ExpectMasked(field,
                 "as\xc3\xa9"
                 "cret");
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    ExpectMasked(field, "");
}

TEST(PassControl, SetTextShowsOneMaskPerUtf8Character)
{
    PassControl field;
    field.SetText("a\xe2\x82\xac\xf0\x9f\x98\x80");  // a € 😀: 1 + 3 + 4 bytes
    ExpectMasked(field, "a\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(field.text(), QStringLiteral("***"));
    field.PopChar();
    EXPECT_EQ(field.actualText(), "a\xe2\x82\xac");
    field.SetText(std::string(200, 'p'));  // grows past the first buffer
    ExpectMasked(field, std::string(200, 'p'));
    field.SetText("");
    ExpectMasked(field, "");
}

TEST(NumberControl, OnlyDigitsGetIn)
{
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"12ab3", "123"},
                 {"5 5-0+0", "5500"},
                 {"\xd9\xa3"
                  "7",
                  "7"},
                 {"x", ""}};
    for (const Case& c : cases) {
        NumberControl field;
        field.clear();
        Type(&field, c.typed);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown)) << c.typed;
    }

    NumberControl field(5500);
    EXPECT_EQ(field.text(), QStringLiteral("5500"));
    field.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("port 4 00x00"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("40000"));
    EXPECT_EQ(field.Value(), 40000);
    field.insert(QStringLiteral("abc"));  // any other way in meets the validator
    EXPECT_EQ(field.text(), QStringLiteral("40000"));
    field.setText(QStringLiteral("99999999999"));
    EXPECT_EQ(field.Value(), std::numeric_limits<int32_t>::max());
}

class ConnectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-connect-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        m_collector = std::make_shared<Collector>();
    }
    void TearDown() override
    {
        if (m_window) delete m_window.data();
        fs::remove_all(m_dir);
    }

    HConnectWindow* Open(bool saveMode, PasswordKeeper* keeper = nullptr)
    {
        m_window = new HConnectWindow(kit::Messenger(m_collector), saveMode, m_dir / "Bookmarks",
                                      nullptr, keeper);
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return m_window;
    }
    // The server of the i-th connect request posted; empty when it carries none.
    Bookmark SentServer(size_t i) const
    {
        if (i >= m_collector->seen.size()) return {};
        const auto* server = m_collector->seen[i].Body<Bookmark>();
        EXPECT_NE(server, nullptr) << "a connect request carries its server";
        return server ? *server : Bookmark{};
    }
    template <typename T>
    T* Find(const char* name)
    {
        T* w = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool Closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window.isNull();
    }

    fs::path m_dir;
    std::shared_ptr<Collector> m_collector;
    QPointer<HConnectWindow> m_window;
};

TEST_F(ConnectWindowTest, OpensWithItsControlsAndTabsFromAddressToConnect)
{
    HConnectWindow* w = Open(false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Connect"));
    EXPECT_EQ(w->size(), QSize(300, 230));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("name")), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>("address"));
    EXPECT_EQ(Find<NumberControl>("port")->text(), QStringLiteral("5500"));
    EXPECT_EQ(Find<QPushButton>("connect")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(Find<QPushButton>("cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(Find<QToolButton>("Bookmarks")->isEnabled()) << "no folder, nothing to pick";

    EXPECT_TRUE(Find<QPushButton>("connect")->isDefault());

    // Tab: the controls as they stand, top to bottom, then the button that connects.
    QWidget* w2 = Find<QWidget>("address");
    for (const char* next :
         {"Bookmarks", "port", "login", "password", "tls", "keep_history", "connect", "cancel"}) {
        w2 = w2->nextInFocusChain();
        while (!(w2->focusPolicy() & Qt::TabFocus)) w2 = w2->nextInFocusChain();
        EXPECT_EQ(w2->objectName(), QString::fromLatin1(next));
    }

    QTest::keyClick(Find<QWidget>("login"), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(m_collector->seen.empty());
}

TEST_F(ConnectWindowTest, CtrlEnterPostsTheConnectRequestWithExactFields)
{
    Open(false);
    QTest::keyClicks(Find<QLineEdit>("address"), QStringLiteral("hl.example.org"));
    auto* port = Find<NumberControl>("port");
    port->clear();
    QTest::keyClicks(port, QStringLiteral("40000"));
    QTest::keyClicks(Find<QLineEdit>("login"), QStringLiteral("guest"));
    auto* password = Find<PassControl>("password");
    Type(password, "p\xc3\xa4ss");
    QTest::keyClick(password, Qt::Key_Return, Qt::ControlModifier);

    ASSERT_EQ(m_collector->seen.size(), 1u);
    const kit::Message& m = m_collector->seen[0];
    EXPECT_EQ(m.what, kit::FourCC("CCRM"));
    const auto* server = m.Body<Bookmark>();
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->tls);
    EXPECT_TRUE(server->keepHistory);
    EXPECT_EQ(server->address, "hl.example.org");
    EXPECT_EQ(server->login, "guest");
    EXPECT_EQ(server->password, "p\xc3\xa4ss");
    EXPECT_EQ(server->port, 40000);
    EXPECT_TRUE(Closed());
}

TEST_F(ConnectWindowTest, EnterInAnyFieldConnects)
{
    for (const char* name : {"address", "port", "login", "password"}) {
        m_collector->seen.clear();
        Open(false);
        Find<QLineEdit>("address")->setText(QStringLiteral("h"));
        QWidget* field = Find<QWidget>(name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_EQ(m_collector->seen.size(), 1u) << name;
        EXPECT_EQ(SentServer(0).address, "h");
        EXPECT_TRUE(Closed()) << name;
    }
}

TEST_F(ConnectWindowTest, PortZeroAndPortsPastSixteenBitsAreRefusedNotWrapped)
{
    for (const char* port : {"0", "70000"}) {
        Open(false);
        Find<QLineEdit>("address")->setText(QStringLiteral("h"));
        Find<NumberControl>("port")->setText(QString::fromLatin1(port));
        Find<QPushButton>("connect")->click();
        EXPECT_TRUE(m_collector->seen.empty()) << port;
        EXPECT_FALSE(Closed());
        auto* box = m_window->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromLatin1(BookmarkFile::kBadPortText));
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConnectWindowTest, HostColonPortAndPastedAddressesFillTheFields)
{
    struct Case {
        const char* typed;
        std::string address;
        uint16_t port;
        bool tls;
        std::string login;
    };
    const Case cases[] = {
        {"hl.example.org:5600", "hl.example.org", 5600, false, ""},
        {" 10.0.0.2:16000 ", "10.0.0.2", 16000, false, ""},
        {"[::1]:5501", "::1", 5501, false, ""},
        {"::1", "::1", 5500, false, ""},  // a bare IPv6 address keeps the port field
        {"hl.example.org:", "hl.example.org", 5500, false, ""},
        {"hotline://guest@hl.example.org:7000/", "hl.example.org", 7000, false, "guest"},
        {"hotlines://hl.example.org", "hl.example.org", 5600, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_collector->seen.clear();
        Open(false);
        Find<QLineEdit>("address")->setText(QString::fromLatin1(c.typed));
        Find<QPushButton>("connect")->click();
        ASSERT_EQ(m_collector->seen.size(), 1u);
        const Bookmark sent = SentServer(0);
        EXPECT_EQ(sent.address, c.address);
        EXPECT_EQ(sent.port, c.port);
        EXPECT_EQ(sent.tls, c.tls);
        EXPECT_EQ(sent.login, c.login);
        EXPECT_TRUE(Closed());
    }

    // A port past sixteen bits in the address is refused, as in the port field.
    m_collector->seen.clear();
    Open(false);
    Find<QLineEdit>("address")->setText(QStringLiteral("hl.example.org:70000"));
    Find<QPushButton>("connect")->click();
    EXPECT_TRUE(m_collector->seen.empty());
    EXPECT_FALSE(Closed());
    auto* box = m_window->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(BookmarkFile::kBadPortText));
}

TEST_F(ConnectWindowTest, LeavingTheAddressShowsWhatItSaysInTheFields)
{
    Open(false);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    auto* address = Find<QLineEdit>("address");
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("hotlines://ada:secret@hl.example.org:7600/"));
    QTest::keyClick(address, Qt::Key_Tab);
    EXPECT_EQ(address->text(), QStringLiteral("hl.example.org"));
    EXPECT_EQ(Find<NumberControl>("port")->text(), QStringLiteral("7600"));
    EXPECT_EQ(Find<QLineEdit>("login")->text(), QStringLiteral("ada"));
    EXPECT_EQ(Find<QLineEdit>("password")->text().size(), 6);
    EXPECT_TRUE(Find<QCheckBox>("tls")->isChecked());
    EXPECT_TRUE(m_collector->seen.empty()) << "leaving the field connects nowhere";
    EXPECT_FALSE(m_window->findChild<QMessageBox*>()) << "and says nothing yet";
}

TEST_F(ConnectWindowTest, ABookmarkFillsTheFieldsWithoutConnecting)
{
    ASSERT_TRUE(
        BookmarkFile::Save(m_dir / "Bookmarks", "Far & away", {"far.example", "", "", 40000}));
    HConnectWindow* w = Open(true);
    w->SetName("typed name");
    w->SetLogin("old login");
    w->SetPassword("old");

    auto* bookmarks = Find<QToolButton>("Bookmarks");
    ASSERT_TRUE(bookmarks->isEnabled());
    const QList<QAction*> items = bookmarks->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Far && away"));
    items[0]->trigger();

    EXPECT_EQ(Find<QLineEdit>("name")->text(), QStringLiteral("typed name"));
    EXPECT_EQ(Find<QLineEdit>("address")->text(), QStringLiteral("far.example"));
    EXPECT_EQ(Find<NumberControl>("port")->text(), QStringLiteral("40000"));
    EXPECT_EQ(Find<QLineEdit>("login")->text(), QString());
    ExpectMasked(*Find<PassControl>("password"), "");
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(m_collector->seen.empty());

    // A name that is not in the folder, or that would leave it, changes nothing.
    for (const char* name : {"missing", "../Bookmarks/Far & away"}) {
        kit::Message pick(HConnectWindow::MSG_BOOKMARK);
        pick.AddString("name", name);
        Find<QLineEdit>("address")->setText(QStringLiteral("kept"));
        w->MessageReceived(pick);
        EXPECT_EQ(Find<QLineEdit>("address")->text(), QStringLiteral("kept")) << name;
    }
}

TEST_F(ConnectWindowTest, SaveModeWritesTheBookmarkAndClosesCancelWritesNothing)
{
    HConnectWindow* w = Open(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Add to Bookmarks"));
    EXPECT_EQ(w->size(), QSize(300, 260));
    EXPECT_EQ(Find<QPushButton>("add")->text(), QStringLiteral("Save"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("connect")), nullptr);

    QTest::keyClicks(Find<QLineEdit>("name"), QStringLiteral("Home"));
    QTest::keyClicks(Find<QLineEdit>("address"), QStringLiteral("home.example"));
    QTest::keyClicks(Find<QLineEdit>("login"), QStringLiteral("me"));
    QTest::keyClicks(Find<PassControl>("password"), QStringLiteral("pw"));
    QTest::keyClick(Find<QWidget>("address"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(m_collector->seen.empty()) << "saving does not connect";
    Bookmark saved;
    ASSERT_EQ(BookmarkFile::Load(m_dir / "Bookmarks" / "Home", &saved),
              BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(saved, (Bookmark{"home.example", "me", "pw", 5500}));

    Open(true);
    Find<QLineEdit>("name")->setText(QStringLiteral("Other"));
    Find<QPushButton>("cancel")->click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(BookmarkFile::List(m_dir / "Bookmarks"), std::vector<std::string>{"Home"});
}

TEST_F(ConnectWindowTest, TheTwoSwitchesGoIntoTheBookmarkTheRequestAndBack)
{
    Open(true);
    EXPECT_FALSE(Find<QCheckBox>("tls")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("keep_history")->isChecked());
    EXPECT_EQ(Find<QCheckBox>("tls")->text(), QStringLiteral("Secure connection (TLS)"));
    Find<QLineEdit>("name")->setText(QStringLiteral("Secure"));
    Find<QLineEdit>("address")->setText(QStringLiteral("tls.example"));
    Find<NumberControl>("port")->setText(QStringLiteral("5600"));
    Find<QCheckBox>("tls")->click();
    Find<QCheckBox>("keep_history")->click();
    Find<QPushButton>("add")->click();
    ASSERT_TRUE(Closed());
    Bookmark saved;
    ASSERT_EQ(BookmarkFile::Load(m_dir / "Bookmarks" / "Secure", &saved),
              BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(saved, (Bookmark{"tls.example", "", "", 5600, true, false}));

    // Picked from the menu, the bookmark sets both; connecting carries them.
    Open(false);
    const QList<QAction*> items = Find<QToolButton>("Bookmarks")->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    items[0]->trigger();
    EXPECT_TRUE(Find<QCheckBox>("tls")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("keep_history")->isChecked());
    Find<QPushButton>("connect")->click();
    ASSERT_EQ(m_collector->seen.size(), 1u);
    EXPECT_TRUE(SentServer(0).tls);
    EXPECT_FALSE(SentServer(0).keepHistory);
}

// The tests run without a session bus: no keyring, so the file keeps the password as it did,
// and the program says where, once.
TEST_F(ConnectWindowTest, WithoutAKeyringTheFileKeepsThePasswordAndSaysSoOnce)
{
    PasswordKeeper keeper;
    ASSERT_FALSE(keeper.Available());
    for (const char* name : {"First", "Second"}) {
        Open(true, &keeper);
        Find<QLineEdit>("name")->setText(QString::fromLatin1(name));
        Find<QLineEdit>("address")->setText(QStringLiteral("home.example"));
        Find<QLineEdit>("login")->setText(QStringLiteral("me"));
        Find<PassControl>("password")->SetText("pw");
        Find<QPushButton>("add")->click();
        ASSERT_TRUE(Closed()) << name;
        Bookmark saved;
        ASSERT_EQ(BookmarkFile::Load(m_dir / "Bookmarks" / name, &saved),
                  BookmarkFile::LoadStatus::Ok);
        EXPECT_EQ(saved.password, "pw") << name;
    }
    ASSERT_EQ(m_collector->seen.size(), 1u) << "said once, not at every save";
    EXPECT_EQ(m_collector->seen[0].what, kit::kAlertRequest);
    const std::string& told = kit::AlertOf(m_collector->seen[0]).text;
    EXPECT_NE(told.find((m_dir / "Bookmarks" / "First").string()), std::string::npos) << told;
}

TEST_F(ConnectWindowTest, SaveRefusesANameWithASlashAndSaysWhy)
{
    Open(true);
    Find<QLineEdit>("name")->setText(QStringLiteral("../evil"));
    Find<QLineEdit>("address")->setText(QStringLiteral("a"));
    Find<QPushButton>("add")->click();
    EXPECT_FALSE(Closed()) << "what was typed is kept for another try";
    auto* box = m_window->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(box->text(), QString::fromStdString(BookmarkFile::CheckName("a/b")));
    EXPECT_FALSE(fs::exists(m_dir / "evil"));
    EXPECT_TRUE(BookmarkFile::List(m_dir / "Bookmarks").empty());
}

}  // namespace

namespace {

class BookmarksWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-bookmarks-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        m_collector = std::make_shared<Collector>();
        ASSERT_TRUE(BookmarkFile::Save(Folder(), "Town Hall", {"h.example", "me", "pw", 40000}));
        ASSERT_TRUE(BookmarkFile::Save(Folder(), "attic", {"a.example", "", "", 5500, true}));
        m_window = new HBookmarksWindow(kit::Messenger(m_collector), Folder());
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    }
    void TearDown() override
    {
        delete m_window.data();
        fs::remove_all(m_dir);
    }
    fs::path Folder() const { return m_dir / "Bookmarks"; }
    QStringList Shown() const
    {
        QStringList names;
        for (int i = 0; i < m_window->List()->count(); ++i)
            names << m_window->List()->item(i)->text();
        return names;
    }
    void Press(const char* name)
    {
        m_window->findChild<QPushButton*>(QString::fromLatin1(name))->click();
        QTest::qWait(10);
    }
    void Pick(const QString& shown)
    {
        for (int i = 0; i < m_window->List()->count(); ++i)
            if (m_window->List()->item(i)->text() == shown) m_window->List()->setCurrentRow(i);
    }

    fs::path m_dir;
    std::shared_ptr<Collector> m_collector;
    QPointer<HBookmarksWindow> m_window;
};

TEST_F(BookmarksWindowTest, ListsByNameAndConnectsToTheChosenOne)
{
    EXPECT_EQ(Shown(), (QStringList{"attic", "Town Hall"}));
    EXPECT_EQ(m_window->Selected(), "attic") << "the first is chosen";
    Pick("Town Hall");
    Press("connect");
    ASSERT_EQ(m_collector->seen.size(), 1u);
    EXPECT_EQ(m_collector->seen[0].what, HConnectWindow::MSG_BOOKMARK);
    EXPECT_EQ(m_collector->seen[0].GetString("name"), "Town Hall");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull()) << "connecting closes the window";
}

TEST_F(BookmarksWindowTest, EditChangesTheBookmarkAndARenameLeavesNoOldFile)
{
    Pick("Town Hall");
    Press("edit");
    auto* editor = m_window->findChild<HConnectWindow*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit Bookmark"));
    auto field = [&](const char* name) {
        return editor->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(field("name")->text(), QStringLiteral("Town Hall"));
    EXPECT_EQ(field("address")->text(), QStringLiteral("h.example"));
    EXPECT_EQ(field("port")->text(), QStringLiteral("40000"));

    field("name")->setText(QStringLiteral("Hall"));
    field("login")->setText(QStringLiteral("guest"));
    editor->findChild<QPushButton*>(QStringLiteral("add"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(10);
    Bookmark saved;
    ASSERT_EQ(BookmarkFile::Load(Folder() / "Hall", &saved), BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(saved, (Bookmark{"h.example", "guest", "pw", 40000}));
    EXPECT_FALSE(fs::exists(Folder() / "Town Hall"));
    EXPECT_EQ(Shown(), (QStringList{"attic", "Hall"})) << "the list follows";
    EXPECT_EQ(m_window->Selected(), "Hall");

    // Kept under its name, the file is replaced in place; Cancel writes nothing.
    Press("edit");
    editor = m_window->findChild<HConnectWindow*>();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QStringLiteral("x.example"));
    editor->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(BookmarkFile::Load(Folder() / "Hall", &saved), BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(saved.address, "h.example");
}

TEST_F(BookmarksWindowTest, DeleteAsksWithTheNameAndCancelIsTheDefault)
{
    Pick("Town Hall");
    const struct {
        const char* what;
        std::function<void(QMessageBox*)> answer;
        bool deleted;
    } cases[] = {
        {"Enter takes the default, Cancel",
         [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Delete",
         [](QMessageBox* box) { box->findChild<QPushButton*>(QStringLiteral("delete"))->click(); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Delete key asks as the button does.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window->List(), Qt::Key_Delete);
        QMessageBox* box = m_window->Question();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete the bookmark \u201CTown Hall\u201D?"));
        EXPECT_TRUE(box->informativeText().contains(QStringLiteral("cannot be undone")));
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
        c.answer(box);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
        EXPECT_EQ(fs::exists(Folder() / "Town Hall"), !c.deleted);
    }
    EXPECT_EQ(Shown(), QStringList{"attic"});
    EXPECT_EQ(m_window->Selected(), "attic") << "the next one is chosen";
    Bookmark kept;
    EXPECT_EQ(BookmarkFile::Load(Folder() / "attic", &kept), BookmarkFile::LoadStatus::Ok)
        << "the file format is the one the menu reads";
}

}  // namespace
