#include "app/HApp.h"
#include "app/HWindow.h"
#include "dialogs/FirstNickDialog.h"
#include "kit/AlertRequest.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "widgets/MessageBridge.h"
#include "widgets/SoundOutput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const char* name)
{
    fs::path dir = fs::temp_directory_path() / ("kob-gui-" + std::to_string(getpid()) + name);
    fs::remove_all(dir);
    return dir;
}

}  // namespace

TEST(AppStart, EmptySettingsFolderGetsAPrivateFileWithEveryKeyAndTheMainWindow)
{
    const fs::path dir = FreshDir("start");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start();
        const fs::path file = dir / "Kobaltrine-Prefs";
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        kit::Message onDisk;
        ASSERT_TRUE(HSetting::ReadFile(file, &onDisk));
        EXPECT_EQ(onDisk.Fields().size(), 49u);
        // The chat's colours are the desktop's (a dark theme gets light text), not fixed ones.
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(onDisk.GetInt32("back_color"),
                  int32_t(palette.color(QPalette::Base).rgb() & 0xFFFFFF));
        EXPECT_EQ(onDisk.GetInt32("font_color"),
                  int32_t(palette.color(QPalette::Text).rgb() & 0xFFFFFF));
        EXPECT_FALSE(onDisk.GetString("font_family").empty())
            << "the desktop's fixed-width font is the default";

        ASSERT_NE(app.MainWindow(), nullptr);
        EXPECT_TRUE(app.MainWindow()->isVisible());
        EXPECT_EQ(app.MainWindow()->windowTitle(),
                  QString::fromUtf8("Kobaltrine \xE2\x80\x93 Disconnected"));
        // The first frame: two thirds of the screen, centred.
        const QRect screen = app.MainWindow()->screen()->availableGeometry();
        EXPECT_EQ(app.MainWindow()->geometry().size(), screen.size() * 2 / 3);
        EXPECT_LE(std::abs(app.MainWindow()->geometry().center().x() - screen.center().x()), 1);
        // Kept at once, for a next start after this one is killed rather than quit.
        kit::Message first;
        ASSERT_TRUE(HSetting::ReadFile(file, &first));
        kit::Rect kept;
        ASSERT_TRUE(first.FindRect("window_rect", &kept));
        const QRect g = app.MainWindow()->geometry();
        EXPECT_EQ(kept, (kit::Rect{float(g.left()), float(g.top()), float(g.left() + g.width()),
                                   float(g.top() + g.height())}));

        app.SaveRect("window_rect", {10, 20, 310, 220});
        kit::Message after;
        HSetting::ReadFile(file, &after);
        // Nobody arrives as "unnamed": a first start takes one's user name here.
        EXPECT_EQ(after.GetString("nick"), std::string(getpwuid(getuid())->pw_name));
        kit::Rect r;
        ASSERT_TRUE(after.FindRect("window_rect", &r));
        EXPECT_EQ(r, (kit::Rect{10, 20, 310, 220})) << "SaveRect writes at once";
    }
    fs::remove_all(dir);
}

TEST(AppStart, AFirstStartTakesTheLoginOfItsLinkAsTheNickAndLaterStartsKeepTheirs)
{
    const fs::path dir = FreshDir("nick");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        // Port 1 answers nothing: only the nick matters here.
        app.Start({QStringLiteral("hotline://mabel@127.0.0.1:1/")});
        EXPECT_EQ(app.Prefs().GetString("nick"), "mabel");
        app.Prefs().SetData("nick", std::string("Mabel M."));
        app.Prefs().StorePrefs();
    }
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start({QStringLiteral("hotline://other@127.0.0.1:1/")});
        EXPECT_EQ(app.Prefs().GetString("nick"), "Mabel M.") << "a chosen nick stays";
    }
    fs::remove_all(dir);
}

namespace {

QWidget* ShownConnectWindow()
{
    QCoreApplication::sendPostedEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Connect")) return w;
    return nullptr;
}

}  // namespace

TEST(AppStart, OnlyTheVeryFirstStartOpensTheConnectWindowLaterStartsKeepTheirFrame)
{
    const fs::path dir = FreshDir("first");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start();
        QWidget* connect = ShownConnectWindow();
        ASSERT_NE(connect, nullptr) << "nothing to connect to yet: the window explains itself";
        connect->close();
        app.MainWindow()->setGeometry(30, 40, 640, 480);
        app.MainWindow()->close();  // stores the frame, as quitting does
    }
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start();
        EXPECT_EQ(ShownConnectWindow(), nullptr);
        EXPECT_EQ(app.MainWindow()->geometry(), QRect(30, 40, 640, 480));
    }
    fs::remove_all(dir);

    // A first start that already has a bookmark leaves the choice to the Bookmarks menu.
    const fs::path withBookmark = FreshDir("bookmark");
    ASSERT_TRUE(BookmarkFile::Save(withBookmark / "Bookmarks", "Home", {"h", "", "", 5500}));
    {
        HApp app(HApp::Options{withBookmark, withBookmark / "Bookmarks", {}, {}});
        app.Start();
        EXPECT_EQ(ShownConnectWindow(), nullptr);
    }
    fs::remove_all(withBookmark);
}

TEST(AppStart, AFirstStartWritesItsSettingsOnceWithItsFrameInThem)
{
    const fs::path dir = FreshDir("once");
    fs::create_directories(dir);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    // How many times the settings file was put in place since the last call.
    const auto writes = [&] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::string(e->name) == HPrefs::kFileName) ++count;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return count;
    };
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        EXPECT_FALSE(fs::exists(dir / HPrefs::kFileName)) << "nothing yet worth writing";
        app.Start();
        QApplication::processEvents();
        EXPECT_EQ(writes(), 1);
        kit::Message onDisk;
        ASSERT_TRUE(HSetting::ReadFile(dir / HPrefs::kFileName, &onDisk));
        EXPECT_TRUE(onDisk.HasField("window_rect")) << "the first frame is in the one write";
        EXPECT_TRUE(onDisk.HasField("chat_scrollback_lines")) << "and every default";
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }
    close(watch);
    fs::remove_all(dir);
}

// Whether this process has mapped Qt Multimedia.
bool MultimediaMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libQt6Multimedia") != std::string::npos) return true;
    return false;
}

TEST(AppStart, SoundOutputIsSetUpOnTheFirstSoundNotAtStart)
{
    const fs::path dir = FreshDir("sound");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start();
        QApplication::processEvents();
        EXPECT_FALSE(SoundOutput::ModuleLoaded());
        EXPECT_FALSE(MultimediaMapped()) << "the audio back end waits for a sound";
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }
    SoundOutput output;
    // With no sound server to play to, a sound loads nothing: it could not be heard.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.string()));
    qunsetenv("PULSE_SERVER");
    if (!SoundOutput::ServerReachable()) {
        EXPECT_FALSE(output.HasOutput());
        EXPECT_FALSE(output.Play(dir / "none.wav"));
        EXPECT_FALSE(SoundOutput::ModuleLoaded());
        EXPECT_FALSE(MultimediaMapped());
    }
    // The first sound with a server named loads it (and says whether there is an output to
    // hear it on).
    qputenv("PULSE_SERVER", "unix:/nonexistent/kob-test-pulse");
    output.HasOutput();
    EXPECT_TRUE(SoundOutput::ModuleLoaded());
    EXPECT_TRUE(MultimediaMapped());
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);
    fs::remove_all(dir);
}

// The engine connects on its own thread while the window is being put on the screen: a start
// does not wait for the event loop's first turn to ask for the connection.
TEST(AppStart, AStartsConnectGoesOutBeforeTheEventLoopRuns)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const fs::path dir = FreshDir("connect");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(ntohs(address.sin_port))});
        pollfd waiting{listener, POLLIN, 0};
        EXPECT_EQ(poll(&waiting, 1, 10000), 1) << "no connection came without the event loop";
        EXPECT_TRUE(app.MainWindow()->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }
    close(listener);
    fs::remove_all(dir);
}

TEST(MessageBridge, DeliversOnTheGuiThreadInOrderAndFailsQuietlyAfterwards)
{
    std::vector<uint32_t> seen;
    bool onGuiThread = true;
    kit::Messenger messenger;
    {
        MessageBridge bridge([&](const kit::Message& m) {
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            seen.push_back(m.what);
        });
        messenger = bridge.Messenger();
        std::thread worker([&] {
            for (uint32_t i = 1; i <= 50; ++i) messenger.SendMessage(i);
        });
        worker.join();
        QElapsedTimer t;
        t.start();
        while (seen.size() < 50 && t.elapsed() < 5000) QApplication::processEvents();
        messenger.SendMessage(99);  // still queued when the bridge goes
    }
    QApplication::processEvents();
    ASSERT_EQ(seen.size(), 50u);
    for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i + 1);
    EXPECT_TRUE(onGuiThread);
    EXPECT_FALSE(messenger.SendMessage(100));
}

// A GUI thread descheduled for a whole slice (a loaded machine) starts its pass late: what is
// queued must still come, a message alone too (a listing's rows, when nothing else follows).
TEST(MessageBridge, EveryMessageArrivesWhenThePassesStartLate)
{
    MessageBridge::SetSliceMilliseconds(0);
    std::vector<uint32_t> seen;
    {
        MessageBridge bridge([&](const kit::Message& m) { seen.push_back(m.what); });
        const kit::Messenger messenger = bridge.Messenger();
        std::thread worker([&] {
            for (uint32_t i = 1; i <= 200; ++i) messenger.SendMessage(i);
        });
        worker.join();
        // One message a turn at the least; the turns are counted, not timed.
        for (int turn = 0; turn < 2000 && seen.size() < 200; ++turn) QApplication::processEvents();
        std::thread([&] { messenger.SendMessage(201); }).join();
        for (int turn = 0; turn < 100 && seen.size() < 201; ++turn) QApplication::processEvents();
    }
    MessageBridge::SetSliceMilliseconds(8);
    ASSERT_EQ(seen.size(), 201u);
    for (uint32_t i = 0; i < 201; ++i) EXPECT_EQ(seen[i], i + 1);
}

TEST(AppStart, AlertRequestsBecomeMessageBoxesWithTheirTitleAndText)
{
    const fs::path dir = FreshDir("alert");
    {
        HApp app(HApp::Options{dir, dir / "Bookmarks", {}, {}});
        app.MessageReceived(
            kit::MakeAlertRequest("Connect", "Could not connect.", kit::AlertKind::Stop));
        QMessageBox* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) shown = box;
        ASSERT_NE(shown, nullptr) << "shown without blocking the caller";
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Connect"));
        EXPECT_EQ(shown->text(), QStringLiteral("Could not connect."));
        EXPECT_EQ(shown->icon(), QMessageBox::Critical);
        shown->accept();
    }
    fs::remove_all(dir);
}

TEST(AppStart, AFirstStartAsksForTheNickBeforeItConnectsAndCancelKeepsThePrefill)
{
    const struct {
        const char* what;
        bool ok;
        QString typed;
        std::string kept;
    } cases[] = {{"OK takes what was typed", true, QStringLiteral("  Mabel M. "), "Mabel M."},
                 {"OK on an empty field keeps the prefill", true, QString(), "mabel"},
                 {"Cancel keeps the prefill", false, QStringLiteral("never"), "mabel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = FreshDir("asknick");
        HApp::Options options{dir, dir / "Bookmarks", {}, {}};
        options.askFirstNick = true;
        HApp app(options);
        app.Start({QStringLiteral("hotline://mabel@127.0.0.1:1/")});
        auto* ask = app.MainWindow()->findChild<FirstNickDialog*>(QStringLiteral("first_nick"));
        ASSERT_TRUE(ask);
        EXPECT_TRUE(ask->isVisible());
        EXPECT_EQ(ask->Field()->text(), QStringLiteral("mabel")) << "the link's login";
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Connection().Server(), "") << "nothing goes out before the name is chosen";
        ask->Field()->setText(c.typed);
        if (c.ok)
            ask->accept();
        else
            ask->reject();
        EXPECT_EQ(app.Prefs().GetString("nick"), c.kept);
        QElapsedTimer waited;
        waited.start();
        while (app.Connection().Server().empty() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(app.Connection().Server(), "127.0.0.1:1")
            << "the link goes once the name is known";
        kit::Message stored;
        HSetting::ReadFile(dir / HPrefs::kFileName, &stored);
        EXPECT_EQ(stored.GetString("nick"), c.kept);
        fs::remove_all(dir);
    }
    // A later start asks nothing.
    const fs::path dir = FreshDir("asknick-later");
    {
        HApp::Options options{dir, dir / "Bookmarks", {}, {}};
        HApp first(options);
        first.Start();
    }
    HApp::Options options{dir, dir / "Bookmarks", {}, {}};
    options.askFirstNick = true;
    HApp app(options);
    app.Start();
    EXPECT_FALSE(app.MainWindow()->findChild<FirstNickDialog*>(QStringLiteral("first_nick")));
    fs::remove_all(dir);
}
