// Every window and dialog as assistive technology sees it: each interactive element of its
// accessibility tree has a name, and the painted lists say their rows' text and state.
#include "FakeHotlineServer.h"
#include "MessageRecorder.h"
#include "ResourceSetWriter.h"
#include "accounts/HAccountsWindow.h"
#include "accounts/HBroadcastWindow.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/HAgreeWindow.h"
#include "chat/HInfoWindow.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "chat/HSendMsgWindow.h"
#include "chat/InvitationWindow.h"
#include "dialogs/CertificateQuestion.h"
#include "dialogs/ColorView.h"
#include "dialogs/FirstNickDialog.h"
#include "dialogs/HBookmarksWindow.h"
#include "dialogs/HConnectWindow.h"
#include "dialogs/HIconView.h"
#include "dialogs/HSettingWindow.h"
#include "dialogs/HSoundWindow.h"
#include "dialogs/HUserSettingView.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/NewsMessages.h"
#include "files/FileContext.h"
#include "files/HDialog.h"
#include "files/HFileWindow.h"
#include "files/HPreviewWindow.h"
#include "files/HSingleFileWindow.h"
#include "kit/FourCC.h"
#include "news/HNews15Window.h"
#include "news/HNewsWindow.h"
#include "news/HPostNewsDialog.h"
#include "news/HPostThreadWindow.h"
#include "store/HPrefs.h"
#include "trackerui/HServersWindow.h"
#include "trackerui/HTrackerListDialog.h"
#include "transferui/HTaskView.h"
#include "transferui/HTaskWindow.h"
#include "widgets/AboutBox.h"
#include "widgets/BannerView.h"
#include "widgets/HUserList.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/MLTextControl.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

// The roles a user acts on: each must be named.
bool Interactive(QAccessible::Role role)
{
    // Rows, cells and tabs count here although Tab does not stop at each of them; TakesFocus
    // leaves them out. A role that is not listed may go without a name.
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::Dial:
        case QAccessible::ListItem:
        case QAccessible::TreeItem:
        case QAccessible::Cell:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ButtonDropGrid:
        case QAccessible::PageTab:
        case QAccessible::ProgressBar:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
            return true;
        default:
            return false;
    }
}

// A copy of what one element said during the walk, so the checks can run afterwards on plain
// values without holding on to Qt's interfaces.
struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    // Tells a reader of a failure which element is meant, as an unnamed one has no text to find it
    // by.
    QString path;
    // Stays 0 for elements that are no table cells, so the exception for blank cells in later
    // columns does not reach them.
    int column = 0;
    bool pictureOnly = false;  // nothing but a picture on screen: it needs a description
    bool mouseOnly = false;    // a control Tab never reaches
};

// A control of its own (not a row or a tab of one), which Tab must reach.
bool TakesFocus(QAccessible::Role role)
{
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
            return true;
        default:
            return false;
    }
}

// toolBarKeys: the window's tool bar commands have keys or menus of their own.
bool MouseOnly(QAccessible::Role role, const QObject* object, bool toolBarKeys)
{
    // Elements without a widget of their own, such as the rows of a list, give null here and are
    // not judged; the list that holds them is. Disabled controls are passed over too, since Tab
    // skips them.
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget || !TakesFocus(role) || !widget->isEnabled() ||
        (widget->focusPolicy() & Qt::TabFocus))
        return false;
    // Qt's own helpers: a field's clear button (select and delete do the same) and a tool
    // bar's overflow button.
    if (widget->inherits("QLineEditIconButton") ||
        widget->objectName() == QLatin1String("qt_toolbar_ext_button"))
        return false;
    // Only a direct child of a tool bar is excused, and only where the case says its commands can
    // be reached in another way.
    return !(toolBarKeys && qobject_cast<const QToolBar*>(widget->parentWidget()));
}

bool PictureOnly(const QObject* object)
{
    if (const auto* button = qobject_cast<const QToolButton*>(object))
        return button->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull() &&
               button->objectName() != QLatin1String("qt_toolbar_ext_button");
    // A banner counts unless it was itself hidden. isHidden asks about the widget's own state,
    // whereas isVisible would also be false when a parent is not on screen.
    return qobject_cast<const ColorView*>(object) || qobject_cast<const HIconView*>(object) ||
           (qobject_cast<const BannerView*>(object) &&
            !static_cast<const BannerView*>(object)->isHidden());
}

// Every element below `iface`, depth first, with the path that leads to it.
void Walk(QAccessibleInterface* iface, const QString& path, std::vector<Node>& out,
          bool toolBarKeys, int depth = 0)
{
    // The depth limit ends the walk even if a tree should lead back into itself.
    if (!iface || !iface->isValid() || depth > 40) return;
    // A step is the role in hex, the class and the object name. A push button called "ok" adds
    // "/2b:QPushButton#ok"; an element without an object adds only its role and the colon.
    QString where =
        path + QLatin1Char('/') + QString::number(int(iface->role()), 16) + QLatin1Char(':');
    if (QObject* object = iface->object())
        where += QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('#') +
                 object->objectName();
    Node node{iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description),
              where};
    // Only cells of tables and trees offer this interface; for others the pointer is null.
    if (QAccessibleTableCellInterface* cell = iface->tableCellInterface())
        node.column = cell->columnIndex();
    node.pictureOnly = PictureOnly(iface->object());
    node.mouseOnly = MouseOnly(iface->role(), iface->object(), toolBarKeys);
    // The parent goes in before its children, so the faults are listed from the window inwards.
    out.push_back(node);
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), where, out, toolBarKeys, depth + 1);
}

// An element the user acts on without a name or out of the keyboard's reach, by its path; a
// blank cell beside a named one (a folder's empty date) is no control of its own.
QStringList Faults(const std::vector<Node>& nodes)
{
    // Holds more than missing names: controls out of Tab's reach and pictures lacking a name or
    // description are added as well. An element can appear twice, once for the keyboard and once
    // for its text.
    QStringList unnamed;
    for (const Node& n : nodes) {
        if (n.mouseOnly) unnamed << n.path + QStringLiteral(" (Tab never reaches it)");
        // A picture needs both texts, as nothing on screen spells out what it means. It is
        // reported once and skips the plain name check below.
        if (n.pictureOnly && (n.name.trimmed().isEmpty() || n.description.trimmed().isEmpty())) {
            unnamed << n.path + QStringLiteral(" (a picture without a description)");
            continue;
        }
        if (!Interactive(n.role) || !n.name.trimmed().isEmpty()) continue;
        // Column 0 must still be named, because it is the cell that says which row this is.
        if ((n.role == QAccessible::Cell || n.role == QAccessible::TreeItem) && n.column > 0)
            continue;
        unnamed << n.path;
    }
    return unnamed;
}

// A row the window must expose: its role, name and a part of its description.
struct Row {
    QAccessible::Role role;
    QString name;
    QString described;
};

bool Exposes(const std::vector<Node>& nodes, const Row& row)
{
    // Role and name must match exactly while the description only has to contain the text. An
    // empty text is contained in each description, so such a row is checked by role and name
    // alone.
    for (const Node& n : nodes)
        if (n.role == row.role && n.name == row.name && n.description.contains(row.described))
            return true;
    return false;
}

hl::Bytes User(uint16_t sock, uint16_t flags, const char* nick)
{
    return FakeHotlineConnection::UserEntry(sock, 128, flags, nick);
}

// Builds the message a file window gets when a listing arrives, so the window can be filled
// without asking a server. Each tuple is type, name and size.
kit::Message Listing(const std::vector<std::tuple<std::string, std::string, uint32_t>>& entries)
{
    hl::FileList list{1, {}, false};
    for (const auto& [type, name, size] : entries)
        list.entries.push_back(hl::FileEntry{hl::WireName{name, name}, type, "KOBA", size, 0});
    return kit::Message::Of(H_FILE_LIST_RECEIVED, std::move(list));
}

// A folder with a single entry. Type 3 and count 1 are what the news case expects to see as
// "General   (1)", described as a category.
kit::Message NewsFolder(const std::string& name, uint16_t type, uint16_t count)
{
    hl::NewsFolder folder{0, {}};
    folder.entries.push_back({{name, name}, type, count});
    return kit::Message::Of(H_NEWS_FOLDER_RECEIVED, std::move(folder));
}

// One article inside a category at the top level: the path to it is a single name.
kit::Message Articles(const std::string& category)
{
    hl::NewsArticleList list{{hl::WireName{category, category}}, {}};
    list.articles.push_back({"Hello", "ann", 1700000000u, 0u, uint16_t(1)});
    return kit::Message::Of(H_NEWS_CATEGORY_RECEIVED, std::move(list));
}

// The whole program logged in to the fake server, and the recorders that stand in where a
// window is tested on its own.
class AccessibilityTreeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's files. The
        // directory is emptied first in case an earlier run left one with the same number.
        m_dir = fs::temp_directory_path() / ("kob-a11y-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        // Two icons, 128 and 129. The tests that open the preferences wait until the icon grid has
        // exactly two entries, so another icon here means changing those waits.
        const resset::Bytes icons =
            resset::IconResourceSet({{128, resset::SolidPicture({200, 0, 0, 255})},
                                     {129, resset::SolidPicture({0, 0, 200, 255})}});
        std::ofstream(m_dir / "icons.rsrc", std::ios::binary)
            .write(reinterpret_cast<const char*>(icons.data()), std::streamsize(icons.size()));
        // The server must be listening before the program starts, because its port goes into the
        // address the program is given.
        ASSERT_TRUE(m_server.Start());
        // The server's side of the login runs on a thread of its own, as this thread has to keep
        // the program's events going in WaitFor meanwhile.
        m_serverSide = std::thread([this] {
            auto client = m_server.Accept(std::chrono::seconds(10));
            // Without a client or a handshake the thread simply ends. The login then never
            // completes and the wait below reports it.
            if (!client || !client->AcceptHandshake()) return;
            FakeHotlineConnection::LoginScript script;
            script.serverName = "Town Hall";
            script.users = {User(1, hl::kUserFlagAway | hl::kUserFlagAdmin, "alice"),
                            User(2, hl::kUserFlagRefusesMessages, "bob"), User(3, 0, "tester")};
            // After the login the thread only sleeps. The connection is a local of this thread, so
            // it stays open until m_done is set.
            if (!client->ServeLogin(script)) return;
            while (!m_done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        m_app = std::make_unique<HApp>(HApp::Options{m_dir / "config", m_dir / "Bookmarks",
                                                     m_dir / "data", m_dir / "icons.rsrc"});
        // Set before Start so that they hold for the login. "tester" is also the third user in the
        // script, the row the main window has to describe as "you".
        m_app->Prefs().SetData("nick", std::string("tester"));
        m_app->Prefs().SetData("icon", int32_t(128));
        m_app->Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(m_server.Port())});
        // A failed assertion in SetUp skips the test's body, but TearDown still runs.
        ASSERT_TRUE(guitest::WaitFor([this] { return m_app->IsLoggedIn(); }, 10000));
        // Being logged in does not yet mean the user list is filled, so the three users are waited
        // for separately.
        ASSERT_TRUE(guitest::WaitFor(
            [this] { return m_app->MainWindow()->UserList()->CountItems() == 3; }, 10000));
    }
    // The windows go first because they were given the program's settings and messengers.
    // Deletions Qt has put off are carried out next, then the program goes, and only then is the
    // server thread released and joined. The directory is removed last, when nothing uses it.
    void TearDown() override
    {
        for (QPointer<QWidget>& w : m_opened) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        m_done = true;
        // The thread does not exist if the server failed to start, and joining it then would
        // throw.
        if (m_serverSide.joinable()) m_serverSide.join();
        fs::remove_all(m_dir);
    }

    // A window the test made, deleted when the test ends.
    template <typename W>
    W* Keep(W* window)
    {
        // Hands the same pointer back so that a call can wrap the making of a window. The window
        // then belongs to the fixture and must not be given to another owner.
        m_opened.emplace_back(window);
        return window;
    }
    FileContext Files()
    {
        // The access source answers with an empty optional, as if no bits had come from a server.
        // The three messengers belong to recorders, so a window's requests end there and not in
        // the program.
        return FileContext{m_app->Prefs(), m_files->Messenger(), m_engine->Messenger(),
                           m_owner->Messenger(), [] { return std::optional<AccessBits>(); }};
    }
    NewsContext News() { return m_app->MakeNewsContext(m_owner->Messenger()); }
    ChatContext Chat() { return m_app->MakeChatContext(); }

    fs::path m_dir;
    kobtest::FakeHotlineServer m_server;
    std::thread m_serverSide;
    // Written by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> m_done{false};
    std::unique_ptr<HApp> m_app;
    std::shared_ptr<kobtest::MessageRecorder> m_files = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> m_engine = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> m_owner = kobtest::MessageRecorder::Create();
    // A QPointer turns null when its window is deleted in another way, for instance on closing, so
    // TearDown cannot delete it a second time.
    std::vector<QPointer<QWidget>> m_opened;
};

template <typename W>
W* TopLevel()
{
    // Finds a window the program opened by itself and gave no pointer to. The first of its type is
    // returned, or null when there is none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(w)) return typed;
    return nullptr;
}

// Each case opens a window and fills it just enough for its rows to exist. The accessibility tree
// is then copied by Walk, searched for unnamed or unreachable elements by Faults and for the
// expected rows by Exposes.
TEST_F(AccessibilityTreeTest, EveryWindowNamesEveryControlAndSaysWhatItsRowsShow)
{
    using Open = std::function<QWidget*(AccessibilityTreeTest&)>;
    const auto listItem = QAccessible::ListItem;
    const auto treeItem = QAccessible::TreeItem;
    // Rows are given only where a list's content matters; an empty list still has the whole window
    // checked for names and reach. toolBarKeys is passed to the walk and excuses the buttons
    // directly on a tool bar.
    const struct Case {
        const char* window;
        Open open;
        std::vector<Row> rows;
        bool toolBarKeys = false;  // the tool bar's commands have keys or menus elsewhere
    } cases[] = {
        {"main window",
         [](AccessibilityTreeTest& t) -> QWidget* {
             // Without a picture there would be no banner to judge. It is encoded as PNG because
             // ShowBanner takes the file's bytes, not an image.
             QImage picture(40, 10, QImage::Format_RGB32);
             picture.fill(Qt::blue);
             QByteArray png;
             QBuffer out(&png);
             picture.save(&out, "PNG");
             t.m_app->MainWindow()->ShowBanner(png, QStringLiteral("https://example.org/"));
             return t.m_app->MainWindow();
         },
         {{listItem, QStringLiteral("alice"), QStringLiteral("Away, Administrator")},
          {listItem, QStringLiteral("bob"), QStringLiteral("Refuses private messages")},
          {listItem, QStringLiteral("tester"), QStringLiteral("you")}},
         true},
        {"task window",
         [](AccessibilityTreeTest& t) -> QWidget* {
             HTaskWindow* tasks = t.m_app->TaskWindow();
             // The window needs a task for a row to exist. Its title becomes the row's name and
             // the trailing text part of its description.
             tasks->MessageReceived(
                 kit::Message::Of(MSG_TASK_ADD, hl::TaskAdd{"Getting file list...", 77, 1}));
             tasks->findChild<HTaskView*>()->SetTrailingText(QStringLiteral("waiting queue: 3"));
             return tasks;
         },
         {{QAccessible::ProgressBar, QStringLiteral("Getting file list..."),
           QStringLiteral("waiting queue: 3")}},
         // Delete and each row's menu.
         true},
        {"preferences",
         [](AccessibilityTreeTest& t) -> QWidget* {
             t.m_app->OpenPreferences();
             auto* prefs = TopLevel<HSettingWindow>();
             // The icons may come after the window has opened. If they do not come in time, the
             // row "Icon 129" is missing and the case fails there.
             guitest::WaitFor([prefs] { return prefs->UserView()->IconList()->count() == 2; },
                              5000);
             return t.Keep(prefs);
         },
         {{listItem, QStringLiteral("Icon 129"), QString()}}},
        {"sounds",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HSoundWindow(t.m_app->Prefs(), t.m_dir / "Sounds"));
         },
         {}},
        {"connect",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HConnectWindow(t.m_app->Messenger(), false, t.m_dir / "Bookmarks"));
         },
         {}},
        {"bookmarks",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HBookmarksWindow(t.m_app->Messenger(), t.m_dir / "Bookmarks"));
         },
         {}},
        {"file tree",
         [](AccessibilityTreeTest& t) -> QWidget* {
             auto* w = t.Keep(new HFileWindow(t.Files(), QStringLiteral("Files"), true));
             // The four-letter types decide what is said: "fldr" is read out as a folder, "TEXT"
             // as a text file followed by its size of 42.
             w->MessageReceived(Listing({{"fldr", "Uploads", 2}, {"TEXT", "Read Me.txt", 42}}));
             return w;
         },
         {{treeItem, QStringLiteral("Uploads"), QStringLiteral("Folder")},
          {treeItem, QStringLiteral("Read Me.txt"), QStringLiteral("Text file, 42")}}},
        {"one folder",
         [](AccessibilityTreeTest& t) -> QWidget* {
             auto* w = t.Keep(new HSingleFileWindow(t.Files(), QStringLiteral("Files"), false));
             w->MessageReceived(Listing({{"PNGf", "map.png", 4096}}));
             return w;
         },
         {{treeItem, QStringLiteral("map.png"), QStringLiteral("Image")}}},
        {"new folder dialog",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HDialog(t.m_app->Prefs(), QStringLiteral("New Folder"),
                                       kit::Message(1), QStringLiteral("Name:"),
                                       QStringLiteral("Create"), t.m_files->Messenger(),
                                       QSize(300, 100)));
         },
         {}},
        {"preview",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HPreviewWindow(t.m_app->Prefs(), "notes.txt", "TEXT"));
         },
         {}},
        {"news",
         [](AccessibilityTreeTest& t) -> QWidget* {
             auto* w = t.Keep(new HNews15Window(t.News()));
             // The folder comes first, so that the category exists when its articles arrive.
             w->MessageReceived(NewsFolder("General", 3, 1));
             w->MessageReceived(Articles("General"));
             return w;
         },
         {{treeItem, QStringLiteral("General   (1)"), QStringLiteral("Category")}}},
        {"old news",
         [](AccessibilityTreeTest& t) -> QWidget* { return t.Keep(new HNewsWindow(t.News())); },
         {}},
        {"post news",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HPostNewsDialog(t.m_app->Prefs(), t.m_app->Messenger()));
         },
         {}},
        {"post article",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HPostThreadWindow(t.m_app->Messenger(), QStringLiteral("Post"),
                                                 {hl::WireName{"General", "General"}},
                                                 QStringLiteral("Re: Hello"), 1));
         },
         {}},
        {"message",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HMsgWindow(t.Chat(), "alice", 1, 128, "hello"));
         },
         {}},
        {"send message",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HSendMsgWindow(t.Chat(), QStringLiteral("Send message to bob"), 2));
         },
         {}},
        {"conversation",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HMsgChatWindow(t.Chat(), QStringLiteral("alice"), 1, 128));
         },
         {}},
        {"private chat",
         [](AccessibilityTreeTest& t) -> QWidget* {
             auto* w = t.Keep(new HPrvChatWindow(t.Chat(), 9));
             // The away flag has to reach the row's description, where someone who cannot see the
             // picture finds it.
             w->AddUserItem(1, 128, hl::kUserFlagAway, "alice");
             return w;
         },
         {{listItem, QStringLiteral("alice"), QStringLiteral("Away")}}},
        {"invitation",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new InvitationWindow("alice", 9, t.m_engine->Messenger()));
         },
         {}},
        {"user info",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HInfoWindow(QStringLiteral("User Info: alice"),
                                           QStringLiteral("Nick: alice")));
         },
         {}},
        {"agreement",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HAgreeWindow(t.m_app->Prefs(), QStringLiteral("Agreement"),
                                            "Be nice", QSize(350, 300), nullptr,
                                            t.m_engine->Messenger()));
         },
         {}},
        {"accounts",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HAccountsWindow(AccountsContext{t.m_engine->Messenger(), {}}));
         },
         {}},
        {"broadcast",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HBroadcastWindow(AccountsContext{t.m_engine->Messenger(), {}}));
         },
         {}},
        {"servers",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new HServersWindow(
                 ServersContext{t.m_app->Prefs(), t.m_app->Messenger(), t.m_owner->Messenger()}));
         },
         {}},
        {"trackers",
         [](AccessibilityTreeTest& t) -> QWidget* {
             // The row shows the host alone. 5498 is also the port TrackerClient gives an address
             // without one.
             return t.Keep(new HTrackerListDialog({{"tracker.example", 5498}}));
         },
         {{listItem, QStringLiteral("tracker.example"), QString()}}},
        {"certificate question",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(
                 new CertificateQuestion(hl::CertificateQuestion{}, t.m_engine->Messenger()));
         },
         {}},
        {"first nick",
         [](AccessibilityTreeTest& t) -> QWidget* {
             return t.Keep(new FirstNickDialog(QStringLiteral("tester")));
         },
         {}},
        {"about", [](AccessibilityTreeTest& t) -> QWidget* { return t.Keep(new AboutBox); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = c.open(*this);
        ASSERT_TRUE(window);
        window->show();
        // Gives the window a moment to handle its pending events before its tree is read.
        guitest::Settle(20);
        std::vector<Node> nodes;
        Walk(QAccessible::queryAccessibleInterface(window), QString(), nodes, c.toolBarKeys);
        // A tree that is empty or holds only the window has nothing to find fault with and would
        // pass, so more than one element is required.
        EXPECT_GT(nodes.size(), 1u);
        const QStringList unnamed = Faults(nodes);
        EXPECT_TRUE(unnamed.isEmpty()) << "without a name or out of reach:\n"
                                       << unnamed.join(QLatin1Char('\n')).toStdString();
        for (const Row& row : c.rows) {
            EXPECT_TRUE(Exposes(nodes, row))
                << "no row " << row.name.toStdString() << " saying " << row.described.toStdString();
        }
        // Hidden and not deleted: the kept windows go in TearDown, and the main and task windows
        // belong to the program. Hiding also keeps one case's window out of the next one's way.
        window->hide();
    }
}

// Shift+F10 opens each user list's own menu at the chosen row, as the Menu key does; the icon
// grid, a user list too, has none.
TEST_F(AccessibilityTreeTest, ShiftF10OpensEachUserListsOwnMenu)
{
    // Made before the cases, since the private chat case looks up its list inside this window.
    auto* room = Keep(new HPrvChatWindow(Chat(), 9));
    room->AddUserItem(1, 128, 0, "alice");
    const struct {
        const char* list;
        std::function<HUserList*()> users;
        QString menu;  // the menu's object name and one of its items; empty: no menu
    } cases[] = {
        {"main window", [this] { return m_app->MainWindow()->UserList(); },
         QStringLiteral("|Create Private Chat")},
        {"private chat", [room]() -> HUserList* { return room->findChild<HPrvChatList*>(); },
         QStringLiteral("RIGHT_CLICK|Get Info")},
        // Last: the preferences window keeps the main window from the keys while it is open.
        {"icon grid",
         [this]() -> HUserList* {
             m_app->OpenPreferences();
             auto* prefs = Keep(TopLevel<HSettingWindow>());
             guitest::WaitFor([prefs] { return prefs->UserView()->IconList()->count() == 2; },
                              5000);
             return prefs->UserView()->IconList();
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        HUserList* users = c.users();
        ASSERT_TRUE(users);
        QWidget* window = users->window();
        window->show();
        window->activateWindow();
        // A key press reaches the list as it would for a user only if its window is active and the
        // list has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        users->setFocus();
        users->setCurrentRow(0);
        QString shown;
        // Set before the key press because an open menu can hold up the call that sends it. The
        // timer writes down the menu's name and entries and closes it, which lets the call return.
        QTimer::singleShot(50, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // Gives one text such as "RIGHT_CLICK|Get Info|", with the entries in the menu's
                // order and the marks for shortcut letters removed.
                shown = menu->objectName() + QLatin1Char('|');
                for (QAction* a : menu->actions())
                    shown += QString(a->text()).remove(QLatin1Char('&')) + QLatin1Char('|');

                menu->close();
            }
        });
        QTest::keyClick(users, Qt::Key_F10, Qt::ShiftModifier);
        // Longer than the timer's 50 ms, so the timer has run before shown is read, even where no
        // menu opened and the key press returned at once.
        guitest::Settle(80);
        if (c.menu.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        } else {
            // The part before the first bar is the menu's object name. "|Create Private Chat" has
            // nothing there, so shown must begin with the bar itself: that menu has no object
            // name.
            EXPECT_TRUE(shown.startsWith(c.menu.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')))
                << shown.toStdString();
            EXPECT_TRUE(shown.contains(c.menu.section(QLatin1Char('|'), 1))) << shown.toStdString();
            // The menu must act on the row chosen by keyboard, so that user has to be the selected
            // one.
            EXPECT_EQ(users->SelectedUser(), users->UserItemAt(0));
        }
        window->hide();
    }
}

// The transfer rows and the colour swatches are painted widgets: the keyboard reaches and
// works them as it would a list and a button.
TEST(AccessibleKeyboardTest, ArrowsMoveBetweenTaskRowsAndSpaceOpensAColourSwatch)
{
    QWidget holder;
    // The rows share a parent and the second is moved one row height down, as in a list. The
    // parent deletes them, so nothing here needs a delete.
    auto* first = new HTaskView(QStringLiteral("one"), 1, HTaskView::kProgressType, &holder);
    auto* second = new HTaskView(QStringLiteral("two"), 2, HTaskView::kProgressType, &holder);
    second->move(0, HTaskView::kHeight);
    holder.show();
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus()) << "the last row keeps the focus";
    // Home goes back to the first row, wherever the focus is.
    QTest::keyClick(second, Qt::Key_Home);
    EXPECT_TRUE(first->hasFocus());

    // 50 of 200 is read out as "25%", while the value interface below gives the plain 50 and not
    // the percentage.
    second->SetMaxValue(200);
    second->SetValue(50);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(second);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::ProgressBar);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("two"));
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("25%"));
    ASSERT_TRUE(row->valueInterface());
    EXPECT_EQ(row->valueInterface()->currentValue().toULongLong(), 50u);

    // The colour is given as a number and read out as text: 0x00FF0000 becomes "#ff0000" in the
    // description.
    auto* swatch = new ColorView(QStringLiteral("FontColor"), 0x00FF0000, &holder);
    swatch->move(0, 80);
    swatch->show();
    // StrongFocus takes the focus both from Tab and from a click.
    EXPECT_EQ(swatch->focusPolicy(), Qt::StrongFocus);
    swatch->setFocus();
    QTest::keyClick(swatch, Qt::Key_Space);
    // Must stop the test when it fails, because the next line uses the pointer.
    ASSERT_TRUE(swatch->Selector());
    EXPECT_TRUE(swatch->Selector()->isVisible());
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(swatch);
    EXPECT_EQ(button->role(), QAccessible::PushButton);
    EXPECT_TRUE(button->text(QAccessible::Description).contains(QStringLiteral("#ff0000")));
    // Closed here so that the colour dialog does not stay open and take the focus from the tests
    // that follow.
    swatch->Selector()->close();
}

// The focus ring follows the focus onto lists and text views, and leaves fields (which show
// their own) without one; an empty chat input hands Tab on; a linked banner is a control.
TEST(AccessibleKeyboardTest, TheRingFollowsTheFocusTabLeavesAnEmptyInputAndEnterOpensTheBannersLink)
{
    // Made before the first focus change, which it has to follow. Around gives the widget that has
    // the ring, or null when none is drawn.
    KeyboardAccess::FocusRing ring;
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* input = new MLTextControl(kit::FourCC("CHIC"), kit::Messenger(), &holder);
    auto* list = new QListWidget(&holder);
    list->addItem(QStringLiteral("row"));
    auto* field = new QLineEdit(&holder);
    auto* banner = new BannerView(&holder);
    // The widgets are created in the order of the layout. Qt's Tab order follows creation unless
    // told otherwise, so Tab goes from the input to the list, the field and the banner.
    for (QWidget* w : std::initializer_list<QWidget*>{input, list, field, banner})
        layout->addWidget(w);
    holder.show();
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));

    input->setFocus();
    EXPECT_EQ(ring.Around(), input);
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_TRUE(list->hasFocus()) << "Tab in an empty input goes on";
    EXPECT_TRUE(input->toPlainText().isEmpty()) << "and writes no tab";
    EXPECT_EQ(ring.Around(), list);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    // The field has the focus but shows it by itself, so the ring must have left the list without
    // going to the field.
    EXPECT_EQ(ring.Around(), nullptr);
    // The way back is walked too: the first key leads from the field to the list, the second from
    // there to the input.
    QTest::keyClick(field, Qt::Key_Backtab);
    QTest::keyClick(list, Qt::Key_Backtab);
    EXPECT_TRUE(input->hasFocus());

    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    picture.save(&out, "PNG");
    QString opened;
    // Stands in for opening a browser: it keeps the address and reports success. It must be set
    // before the key press, or the link would be opened in another way.
    banner->SetOpener([&opened](const QString& url) {
        opened = url;
        return true;
    });
    ASSERT_TRUE(banner->Show(png, QStringLiteral("https://example.org/")));
    // The link makes the banner a stop for Tab, and Return then opens exactly the address given to
    // Show.
    EXPECT_TRUE(banner->focusPolicy() & Qt::TabFocus);
    banner->setFocus();
    QTest::keyClick(banner, Qt::Key_Return);
    EXPECT_EQ(opened, QStringLiteral("https://example.org/"));
    // The same picture shown again with no link must take the focus policy back, so the earlier
    // link leaves nothing behind for Tab to stop at.
    ASSERT_TRUE(banner->Show(png, QString()));
    EXPECT_EQ(banner->focusPolicy(), Qt::NoFocus) << "a banner without a link is a picture";
}

}  // namespace
