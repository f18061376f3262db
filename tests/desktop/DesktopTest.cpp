/*
 * Checks password keeping and the single-instance handover against a real session bus and keyring.
 * The keyring tests work the connect window through its child widgets or write through
 * PasswordKeeper, then look at the outcome from outside it: the bookmark file, the secret itself,
 * or the password a fake server receives. The single-instance tests start the desktop program as
 * separate processes and see which of them ends and which one reaches the fake server. Much of
 * this happens asynchronously, so the tests poll with WaitFor, which keeps Qt's event loop
 * turning. The test main must have set g_session and the bus address first.
 */
#include "DesktopSession.h"
#include "PrivateSession.h"

#include "../cli/CliProcess.h"
#include "app/HApp.h"
#include "app/SingleInstance.h"
#include "dialogs/HConnectWindow.h"
#include "dialogs/PassControl.h"
#include "engine/HLProtocol.h"
#include "kit/SecretStore.h"
#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "widgets/PasswordKeeper.h"

#include "FakeHotlineServer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using kobtest::CliProcess;
using kobtest::FakeHotlineServer;

namespace {

// Flips each bit of each byte, the form in which the login carries a password: 'a' (0x61) becomes
// 0x9E. Doing it twice gives the text back, and an empty text stays empty.
std::string Complemented(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = char(~static_cast<unsigned char>(c));
    return out;
}

// Polls every 20 ms, so the default allows 500 tries and a last one. Waiting with qWait rather
// than a plain sleep lets queued events run in this thread; without them a reply that arrives
// through the event loop would never be seen.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) return true;
        QTest::qWait(20);
    }
    // Catches a condition that came true during the last wait; with ms at 0 it is the only check.
    return done();
}

std::string KeptPassword(const std::string& address, uint16_t port, const std::string& login)
{
    std::string secret;
    const auto status = kit::SecretStore::Lookup(
        BookmarkFile::kPasswordService, BookmarkFile::PasswordKey(address, port, login), &secret);
    return status == kit::SecretStore::Status::Found ? secret : "<none>";
}

// Accepts each message and drops it: the window needs somewhere to send, but these tests judge by
// the file, the keyring and the widgets.
struct Collector : kit::MessageTarget {
    bool Deliver(kit::Message) override { return true; }
};

// Each test gets an empty folder, but the keyring belongs to the whole test process and isn't
// cleared in between. A new test should therefore use an address, port and login of its own.
class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs at the same time apart; removing the folder first clears
        // what an ended process with the same id may have left.
        m_dir = fs::temp_directory_path() / ("kob-keyring-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
    }
    void TearDown() override
    {
        // The QPointer is null when the window has already been deleted, so it isn't deleted
        // twice. This runs while m_keeper, which the window points to, still exists.
        if (m_window) delete m_window.data();
        fs::remove_all(m_dir);
    }
    HConnectWindow* Open(bool saveMode)
    {
        m_window = new HConnectWindow(kit::Messenger(std::make_shared<Collector>()), saveMode,
                                      m_dir / "Bookmarks", nullptr, &m_keeper);
        m_window->show();
        return m_window;
    }
    template <typename T>
    T* Find(const char* name)
    {
        // Finds by object name and type together and gives null when either differs, so the names
        // used in the tests must match those the window gives its widgets.
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    bool Closed()
    {
        // An object released with deleteLater lives until its DeferredDelete event is delivered.
        // No outer exec() runs in these tests, so each poll sends those events itself, and
        // m_window turns null once the window is gone.
        return WaitFor([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return m_window.isNull();
        });
    }
    Bookmark OnDisk(const char* name)
    {
        Bookmark b;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(BookmarkFile::Load(m_dir / "Bookmarks" / name, &b), BookmarkFile::LoadStatus::Ok);
        return b;
    }

    fs::path m_dir;
    PasswordKeeper m_keeper;
    QPointer<HConnectWindow> m_window;
};

TEST_F(KeyringTest, ASavedPasswordIsInTheKeyringNotInTheFileAndComesBackWithTheBookmark)
{
    ASSERT_TRUE(m_keeper.Available());
    Open(true);
    Find<QLineEdit>("name")->setText(QStringLiteral("Home"));
    Find<QLineEdit>("address")->setText(QStringLiteral("Home.Example"));
    Find<QLineEdit>("login")->setText(QStringLiteral("me"));
    // The letters outside ASCII show that the text survives the way through the widget and the
    // keyring unchanged.
    Find<PassControl>("password")->SetText("pässwörd 1");
    Find<QPushButton>("add")->click();
    ASSERT_TRUE(Closed());
    // The file keeps the address as it was typed and an empty password; 5500 is the port when none
    // is given.
    EXPECT_EQ(OnDisk("Home"), (Bookmark{"Home.Example", "me", "", 5500}));
    // The lookup uses the lower-case address although "Home.Example" was typed, so the case of a
    // host must not matter to the key. There is no WaitFor here: the password has to be in the
    // keyring by the time the window is gone.
    EXPECT_EQ(KeptPassword("home.example", 5500, "me"), "pässwörd 1");

    // Picked in the connect window, the bookmark brings its password from the keyring.
    Open(false);
    ASSERT_TRUE(m_window->LoadServer("Home"));
    EXPECT_TRUE(
        WaitFor([this] { return Find<PassControl>("password")->actualText() == "pässwörd 1"; }));

    // Saved again with no password, the keyring forgets it.
    Open(true);
    ASSERT_TRUE(m_window->LoadServer("Home"));
    // Waits for the kept password to fill the field first, so that the save below really goes from
    // a password to none.
    ASSERT_TRUE(WaitFor([this] { return !Find<PassControl>("password")->actualText().empty(); }));
    Find<QLineEdit>("name")->setText(QStringLiteral("Home"));
    Find<PassControl>("password")->SetText("");
    Find<QPushButton>("add")->click();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(KeptPassword("home.example", 5500, "me"), "<none>");
}

TEST_F(KeyringTest, APasswordInAnOlderFileMovesIntoTheKeyringAtTheNextSave)
{
    // Writes the password straight into the file, past the window, to make a bookmark of the older
    // form.
    ASSERT_TRUE(
        BookmarkFile::Save(m_dir / "Bookmarks", "Old", {"old.example", "admin", "s3cret", 5501}));
    Open(true);
    ASSERT_TRUE(m_window->LoadServer("Old"));
    // Checked without waiting, unlike a password from the keyring, since it has to be there when
    // LoadServer returns.
    EXPECT_EQ(Find<PassControl>("password")->actualText(), "s3cret") << "read from the file";
    Find<QLineEdit>("name")->setText(QStringLiteral("Old"));
    Find<QPushButton>("add")->click();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(OnDisk("Old").password, "");
    EXPECT_EQ(KeptPassword("old.example", 5501, "admin"), "s3cret");
}

// The terminal client, a program of its own, finds what the desktop program kept.
TEST_F(KeyringTest, TheTerminalClientLogsInWithThePasswordTheDesktopKept)
{
    FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    bool written = false, kept = false;
    // The key includes the port the fake server got, so the entry must be written after Start. The
    // two flags tell a refused write from one that was never answered.
    m_keeper.Write("127.0.0.1", server.Port(), "admin", "from the keyring", [&](bool ok) {
        written = true;
        kept = ok;
    });
    ASSERT_TRUE(WaitFor([&] { return written; }));
    ASSERT_TRUE(kept);

    // The arguments name a login but no password, so the one the server sees below can only come
    // from the keyring.
    CliProcess cli(m_dir / "cli",
                   {"--login", "admin", "127.0.0.1:" + std::to_string(server.Port()), "info"});
    ASSERT_TRUE(cli.Start());
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    auto seen = client->ServeLogin({});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->login.Fields().Text(hl::FIELD_PASSWORD), Complemented("from the keyring"));
    // Waits only after the login has been served: the client needs the server's replies, which
    // this same thread gives, before it can finish.
    const auto outcome = cli.Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
}

// A link with a login and no password logs in with the keyring's password: the login waits
// for the keyring's answer instead of going out without it.
TEST_F(KeyringTest, AConnectionWithALoginAndNoPasswordLogsInWithTheKeyrings)
{
    FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    bool written = false;
    m_keeper.Write("127.0.0.1", server.Port(), "ada", "engine", [&](bool) { written = true; });
    ASSERT_TRUE(WaitFor([&] { return written; }));
    // The callback above ignores whether the write worked, so the entry is looked up before
    // anything relies on it.
    ASSERT_EQ(KeptPassword("127.0.0.1", server.Port(), "ada"), "engine");

    std::atomic<bool> done{false};
    // Stays as it is when no login arrives, which tells that case from a login with an empty
    // password. It is read only after the join, so it needs no lock.
    std::string seenPassword = "<no login>";
    // The server needs a thread of its own because the application runs on this one's event loop.
    // After the login the thread holds on to the client until done is set, so the connection isn't
    // dropped before IsLoggedIn has been seen. If nobody connects, Accept gives up after ten
    // seconds and the join still returns.
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        if (auto seen = client->ServeLogin({}))
            seenPassword = seen->login.Fields().Text(hl::FIELD_PASSWORD);
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    {
        // The inner scope ends the application before the server thread is joined.
        HApp app(HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        app.Start({QStringLiteral("hotline://ada@127.0.0.1:%1/").arg(server.Port())});
        EXPECT_TRUE(WaitFor([&] { return app.IsLoggedIn(); }));
        done = true;
    }
    done = true;
    serverSide.join();
    EXPECT_EQ(seenPassword, Complemented("engine"));
}

// No session bus at all, or one without a Secret Service: the client logs in as it did, with
// no password. (The note it gives on a terminal stays out of a script's error output.)
TEST_F(KeyringTest, TheTerminalClientWithoutAKeyringLogsInWithoutOne)
{
    kobtest::PrivateSession bare(m_dir / "bare");
    ASSERT_TRUE(bare.StartBus());
    for (const std::string& bus : {std::string(), bare.Address()}) {
        // Names the round in each failure message, since both run the same checks.
        SCOPED_TRACE(bus.empty() ? "no bus" : "a bus without a keyring");
        FakeHotlineServer server;
        ASSERT_TRUE(server.Start());
        CliProcess cli(m_dir / "cli",
                       {"--login", "admin", "127.0.0.1:" + std::to_string(server.Port()), "info"},
                       {{"DBUS_SESSION_BUS_ADDRESS", bus}});
        ASSERT_TRUE(cli.Start());
        auto client = server.Accept();
        ASSERT_TRUE(client && client->AcceptHandshake());
        auto seen = client->ServeLogin({});
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->login.Fields().Text(hl::FIELD_PASSWORD), "");
        const auto outcome = cli.Wait();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(SingleInstanceUris, ArgumentsTravelAsUrisAndComeBack)
{
    // A relative name is resolved against the current folder before it travels, because the
    // program that receives it may run in another one. So "Bookmark" comes back as an absolute
    // path, while the addresses come back as they went.
    const QString here = QDir::currentPath();
    struct Case {
        QString argument, uri, back;
    } cases[] = {
        {QStringLiteral("hotline://me:pw@hl.example:5501/"),
         QStringLiteral("hotline://me:pw@hl.example:5501/"),
         QStringLiteral("hotline://me:pw@hl.example:5501/")},
        {QStringLiteral("hotlines://hl.example/"), QStringLiteral("hotlines://hl.example/"),
         QStringLiteral("hotlines://hl.example/")},
        {QStringLiteral("/tmp/My Server"), QStringLiteral("file:///tmp/My%20Server"),
         QStringLiteral("/tmp/My Server")},
        {QStringLiteral("Bookmark"),
         QUrl::fromLocalFile(here + QStringLiteral("/Bookmark")).toString(),
         here + QStringLiteral("/Bookmark")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstance::ToUri(c.argument), c.uri) << c.argument.toStdString();
        EXPECT_EQ(SingleInstance::FromUri(SingleInstance::ToUri(c.argument)), c.back);
    }
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-single-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The desktop program, each start with the same settings, as one user's starts are.
    std::unique_ptr<CliProcess> Program(const char* name, std::vector<std::string> args,
                                        CliProcess::Environment extra = {})
    {
        extra.emplace_back("QT_QPA_PLATFORM", "offscreen");
        // Each name gets a folder, and so a configuration, of its own. The process isn't started
        // here: the nick has to be in its settings before the caller calls Start.
        auto p = std::make_unique<CliProcess>(m_dir / name, std::move(args), extra,
                                              fs::path(KOB_TEST_BUILD_DIR) / "bin" / "kobaltrine");
        // A nick chosen before: not the first start, which asks for one before it connects.
        HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{}, p->ConfigHome() / "kobaltrine");
        prefs.SetData("nick", std::string("tester"));
        return p;
    }
    std::string Address() const
    {
        return "hotline://127.0.0.1:" + std::to_string(m_server.Port()) + "/";
    }

    fs::path m_dir;
    FakeHotlineServer m_server;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsAddressToTheRunningProgramAndEnds)
{
    auto first = Program("first", {});
    ASSERT_TRUE(first->Start());
    // The second start may only come once the first owns the name; earlier, it would find no
    // running program to hand its address to.
    ASSERT_TRUE(
        WaitFor([] { return kobtest::g_session->NameOwned(SingleInstance::kServiceName); }));

    auto second = Program("second", {Address()});
    ASSERT_TRUE(second->Start());
    const auto handed = second->Wait(std::chrono::seconds(10));
    ASSERT_TRUE(handed.ended);
    EXPECT_EQ(handed.status, 0) << handed.err;
    // The running program connects to what it was given.
    auto client = m_server.Accept();
    // The second process has already ended, so whoever completes the handshake and the login is
    // the first one.
    ASSERT_TRUE(client && client->AcceptHandshake());
    EXPECT_TRUE(client->ServeLogin({}));
    EXPECT_TRUE(first->Running());

    // Nothing to open: the running one shows itself, and the start ends all the same.
    auto third = Program("third", {});
    ASSERT_TRUE(third->Start());
    const auto raised = third->Wait(std::chrono::seconds(10));
    ASSERT_TRUE(raised.ended);
    EXPECT_EQ(raised.status, 0) << raised.err;
    EXPECT_TRUE(first->Running());
    // Nothing should come, so a passing test waits the full time; that is why it is short.
    EXPECT_FALSE(m_server.Accept(std::chrono::milliseconds(300))) << "no second process connected";
    first->Signal(SIGTERM);
    first->Wait();
}

TEST_F(SingleInstanceTest, WithoutASessionBusEachStartRunsOnItsOwn)
{
    // The address names a socket that doesn't exist, so connecting to the bus fails and no name
    // can be claimed.
    const CliProcess::Environment noBus{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    auto first = Program("first", {}, noBus);
    ASSERT_TRUE(first->Start());
    auto second = Program("second", {Address()}, noBus);
    ASSERT_TRUE(second->Start());
    // The second start connects by itself and keeps running.
    auto client = m_server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    EXPECT_TRUE(client->ServeLogin({}));
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(second->Running());
    // Both are ended and waited for before TearDown removes their folders.
    for (CliProcess* p : {first.get(), second.get()}) {
        p->Signal(SIGTERM);
        p->Wait();
    }
}

}  // namespace
