// The desktop program, offscreen, against the real servers that peers.env names: mobius, phxd
// and phxd over TLS. Logging in right and wrong, the agreement, the user list, chat, a private
// message to a terminal client, the guest's rights, the file window and a download, the news,
// the first-use question of TLS, and the servers window over the real tracker. Other runs use
// the same servers at the same time, so every nick and file name here carries the pid.

#include "CliProcess.h"
#include "InteropGuiPeers.h"
#include "TestCertificate.h"
#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/HAgreeWindow.h"
#include "chat/HSendMsgWindow.h"
#include "dialogs/CertificateQuestion.h"
#include "dialogs/HConnectWindow.h"
#include "engine/AccessBits.h"
#include "engine/HotlineClient.h"
#include "files/FileMessages.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "files/HFileWindow.h"
#include "files/HPreviewWindow.h"
#include "news/HCategoryList.h"
#include "news/HNews15Window.h"
#include "news/HNewsWindow.h"
#include "store/HPrefs.h"
#include "store/KnownServers.h"
#include "trackerui/HServerListModel.h"
#include "trackerui/HServersWindow.h"
#include "transferui/HTaskWindow.h"
#include "widgets/BannerView.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/URLTextView.h"

#include "GuiWait.h"
#include "NewsTreeRows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTreeView>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using guiinterop::GuiPeer;

namespace {

// Real servers over loopback, with other runs beside: a generous bound for every wait.
constexpr int kWaitMs = 20000;

bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs)
{
    return guitest::WaitFor(done, ms);
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A nick no other run uses at the same time; short enough for either server.
std::string UniqueNick(const char* what)
{
    static int serial = 0;
    return std::string("kg") + what + std::to_string(getpid()) + "-" + std::to_string(serial++);
}

template <typename T>
std::vector<T*> Shown()
{
    std::vector<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found.push_back(t);
    return found;
}

template <typename T>
T* FirstShown()
{
    const std::vector<T*> all = Shown<T>();
    return all.empty() ? nullptr : all.front();
}

const GuiPeer kPeers[] = {
    {"mobius", "KOB_PEER_MOBIUS", "KOB_PEER_MOBIUS_FILES", false, true, "mobius test server",
     "Incorrect login."},
    {"phxd", "KOB_PEER_PHXD", "KOB_PEER_PHXD_FILES", false, false, "phxd test server",
     "Password is incorrect."},
    {"phxd_tls", "KOB_PEER_PHXD_TLS", "KOB_PEER_PHXD_FILES", true, false, "phxd test server",
     "Password is incorrect."},
};

class InteropGui : public ::testing::TestWithParam<GuiPeer> {
protected:
    void SetUp() override
    {
        const GuiPeer& peer = GetParam();
        const auto where = guiinterop::HostAndPort(guiinterop::Env(peer.addressVar));
        if (!where) GTEST_SKIP() << "no " << peer.addressVar << ": " << guiinterop::kHowToRun;
        m_host = where->first;
        m_port = where->second;
        m_files = guiinterop::Env(peer.filesVar);
        std::string leaf = "kob-igui-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : leaf)
            if (c == '/') c = '-';
        m_dir = fs::temp_directory_path() / leaf;
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        fs::create_directories(m_dir / "Downloads");
        // The trusted certificates are the test's own: the first TLS connection asks.
        fs::create_directories(m_dir / "xdg-data");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((m_dir / "xdg-data").string()));
    }
    void TearDown() override
    {
        m_cli.clear();
        m_app.reset();
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left.emplace_back(w);
        for (QPointer<QWidget>& w : left) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    const GuiPeer& Peer() const { return GetParam(); }
    std::string Address() const { return m_host + ":" + std::to_string(m_port); }

    // The program over the test's folders, its nick set, not connected yet.
    HApp& MakeApp(const std::string& nick)
    {
        m_app.reset();
        m_app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        m_app->Prefs().SetData("nick", nick);
        m_app->Prefs().SetData("download_path", (m_dir / "Downloads").string());
        // A private message goes out from the window that waits for the server's word.
        m_app->Prefs().SetData("msgchat", false);
        return *m_app;
    }

    QString Url(const std::string& login, const std::string& password) const
    {
        const QString scheme = Peer().tls ? QStringLiteral("hotlines") : QStringLiteral("hotline");
        const QString who = password.empty() ? QString::fromStdString(login)
                                             : QString::fromStdString(login + ":" + password);
        return QStringLiteral("%1://%2@%3/").arg(scheme, who, QString::fromStdString(Address()));
    }

    // Answers what the server's first words bring up on the way in: the certificate question
    // (trusted) and the agreement (agreed). True once the login is accepted and the user list
    // shows `nick`.
    bool GetIn(const std::string& nick)
    {
        HWindow* window = m_app->MainWindow();
        const bool in = WaitFor([&] {
            if (auto* question = FirstShown<CertificateQuestion>()) {
                if (auto* trust = question->findChild<QPushButton*>(QStringLiteral("trust"))) {
                    ++m_questions;
                    trust->click();
                }
            }
            if (auto* agreement = FirstShown<HAgreeWindow>()) {
                m_agreementText += agreement->findChild<QTextEdit*>()
                                       ? agreement->findChild<QTextEdit*>()->toPlainText()
                                       : QStringLiteral("?");
                if (auto* agree = agreement->findChild<QPushButton*>(QStringLiteral("agree"))) {
                    ++m_agreements;
                    agree->click();
                }
            }
            return m_app->IsLoggedIn() &&
                   window->UserList()->Nicks().contains(QString::fromStdString(nick));
        });
        if (!in) {
            ADD_FAILURE() << "not in as " << nick << ": " << m_app->Connection().TitleText()
                          << "; users " << window->UserList()->Nicks().join(", ").toStdString();
        }
        return in;
    }

    // Logs in as guest (nick "Guest") or as admin under a nick of the test's own.
    bool LogIn(bool admin, std::string* nick = nullptr)
    {
        const std::string mine = admin ? UniqueNick("a") : "Guest";
        if (nick) *nick = mine;
        MakeApp(mine);
        const auto [login, password] = guiinterop::AdminLogin();
        m_app->Start({admin ? Url(login, password) : Url("guest", "")});
        return GetIn(mine);
    }

    int RowOf(const QString& nick) const
    {
        HUserList* users = m_app->MainWindow()->UserList();
        for (int i = 0; i < users->CountItems(); ++i)
            if (users->UserItemAt(i)->Nick() == nick) return i;
        return -1;
    }

    // The terminal client, as admin under its own nick, left running.
    kobtest::CliProcess& StartCli(const std::string& nick, std::vector<std::string> command)
    {
        const auto [login, password] = guiinterop::AdminLogin();
        std::vector<std::string> args = {"--login", login, "--nick", nick};
        if (Peer().tls) args.insert(args.end(), {"--tls", "--accept-new-certificate"});
        args.push_back(Address());
        args.insert(args.end(), command.begin(), command.end());
        const fs::path dir = m_dir / ("cli-" + std::to_string(m_cli.size()));
        m_cli.push_back(std::make_unique<kobtest::CliProcess>(
            dir, args, kobtest::CliProcess::Environment{{"KOBALTRINE_PASSWORD", password}}));
        m_cliDirs.push_back(dir);
        EXPECT_TRUE(m_cli.back()->Start());
        return *m_cli.back();
    }
    std::string CliOutput(size_t which) const { return ReadWhole(m_cliDirs.at(which) / "stdout"); }
    // What it printed and said on stderr, for a failure's message.
    std::string CliSaid(size_t which) const
    {
        return "stdout: " + CliOutput(which) +
               "\nstderr: " + ReadWhole(m_cliDirs.at(which) / "stderr");
    }

    // Says chat lines from the main window, each coming back in its chat log, until the
    // terminal client prints one. It starts listening a little after the server lists it, at a
    // moment nothing shows from outside: a line heard is the sign.
    bool HeardBy(size_t cli, const std::string& nick, bool lastTry = true)
    {
        HWindow* window = m_app->MainWindow();
        for (int i = 0; i < 10; ++i) {
            const std::string line =
                "hello " + std::to_string(i) + " from " + nick + " " + std::to_string(getpid());
            window->ChatInput()->setPlainText(QString::fromStdString(line));
            window->MessageReceived(kit::Message(appmsg::kChatInput));
            EXPECT_TRUE(WaitFor([&] {
                return window->ChatLog()->toPlainText().contains(
                    QString::fromStdString(nick + ":  " + line));
            })) << window->ChatLog()->toPlainText().toStdString();
            EXPECT_TRUE(window->ChatInput()->toPlainText().isEmpty());
            if (WaitFor([&] { return CliOutput(cli).find(line) != std::string::npos; }, 2000))
                return true;
        }
        if (lastTry) ADD_FAILURE() << "the terminal client heard no chat line; " << CliSaid(cli);
        return false;
    }

    // A terminal client, listed and listening, with the nick it got; -1 when none came up.
    // The chat lines that show it listens come from the main window, as `nick`.
    std::pair<int, std::string> ListeningCli(const std::string& nick)
    {
        const std::string other = UniqueNick("c");
        StartCli(other, {"listen", "40"});
        const int cli = int(m_cli.size()) - 1;
        if (WaitFor([&] { return RowOf(QString::fromStdString(other)) >= 0; }) &&
            HeardBy(size_t(cli), nick, true))
            return {cli, other};
        m_cli.back()->Signal(SIGTERM);
        return {-1, {}};
    }

    // A private message to the user of that nick, from the window that waits for the
    // server's word; the terminal client `cli` prints it.
    void SendPrivateMessage(size_t cli, const std::string& to, const std::string& text)
    {
        HWindow* window = m_app->MainWindow();
        ASSERT_TRUE(WaitFor([&] { return RowOf(QString::fromStdString(to)) >= 0; }))
            << to << " is not listed";
        window->UserList()->setCurrentRow(RowOf(QString::fromStdString(to)));
        window->MessageReceived(kit::Message(appmsg::kSendMessage));
        QPointer<HSendMsgWindow> send;
        ASSERT_TRUE(WaitFor([&] { return (send = FirstShown<HSendMsgWindow>()) != nullptr; }));
        send->TextView()->setPlainText(QString::fromStdString(text));
        send->MessageReceived(kit::Message(chatmsg::kSendMessage));
        // The window goes once the server took the message.
        EXPECT_TRUE(WaitFor([&] { return send.isNull(); }))
            << (send ? send->Prompt()->text().toStdString() : std::string());
        EXPECT_TRUE(WaitFor([&] { return CliOutput(cli).find(text) != std::string::npos; }))
            << CliSaid(cli);
        EXPECT_TRUE(Shown<QMessageBox>().empty());
    }

    std::string m_host;
    uint16_t m_port = 0;
    fs::path m_files;
    fs::path m_dir;
    std::unique_ptr<HApp> m_app;
    std::vector<std::unique_ptr<kobtest::CliProcess>> m_cli;
    std::vector<fs::path> m_cliDirs;
    int m_questions = 0;
    int m_agreements = 0;
    QString m_agreementText;
};

TEST_P(InteropGui, GuestAndAdminLogIn)
{
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "admin" : "guest");
        std::string nick;
        m_agreements = 0;
        m_agreementText.clear();
        ASSERT_TRUE(LogIn(admin, &nick));
        HWindow* window = m_app->MainWindow();
        const QString title = QString::fromUtf8("Kobaltrine \xE2\x80\x93 Connected to ") +
                              QString::fromLatin1(Peer().serverName);
        EXPECT_TRUE(WaitFor([&] { return window->windowTitle().startsWith(title); }))
            << window->windowTitle().toStdString();
        if (Peer().mobius && !admin) {
            // mobius sends its agreement (109) and holds the session until the answer (121).
            EXPECT_EQ(m_agreements, 1);
            EXPECT_TRUE(m_agreementText.contains(QStringLiteral("This is the agreement text")))
                << m_agreementText.toStdString();
        } else {
            // phxd has none; mobius tells an account with "no agreement" that there is none.
            EXPECT_EQ(m_agreements, 0);
        }
        EXPECT_TRUE(Shown<QMessageBox>().empty());
        // Still in a moment later: the server took the answer to its agreement.
        guitest::Settle(1000);
        EXPECT_TRUE(m_app->IsLoggedIn());
        EXPECT_TRUE(window->UserList()->Nicks().contains(QString::fromStdString(nick)));
        m_app.reset();
    }
}

TEST_P(InteropGui, TheBannerShowsWhereTheServerOffersOne)
{
    std::string nick;
    ASSERT_TRUE(LogIn(false, &nick));
    BannerView* banner = m_app->MainWindow()->Banner();
    if (Peer().mobius) {
        // mobius offers its banner (122) once the agreement is answered; 212 fetches it.
        ASSERT_TRUE(WaitFor([&] { return banner->IsShowing(); }));
        EXPECT_EQ(banner->ShownSize(0), QSize(468, 60)) << "the peers' banner.jpg";
        EXPECT_FALSE(banner->IsAnimated());
    } else {
        // phxd has none: nothing shows, and nothing is said.
        guitest::Settle(1500);
        EXPECT_FALSE(banner->IsShowing());
    }
    EXPECT_TRUE(Shown<QMessageBox>().empty());
}

TEST_P(InteropGui, AWrongPasswordIsOneAlertWithTheServersWords)
{
    MakeApp(UniqueNick("w"));
    // A first start without bookmarks opens the connect window by itself.
    m_app->Start();
    HWindow* window = m_app->MainWindow();
    HConnectWindow* connect = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (connect = FirstShown<HConnectWindow>()) != nullptr; }));
    guitest::Settle(100);
    ASSERT_EQ(Shown<HConnectWindow>().size(), 1u);
    connect->findChild<QLineEdit*>(QStringLiteral("address"))
        ->setText(QString::fromStdString(Address()));
    connect->findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("admin"));
    connect->findChild<QLineEdit*>(QStringLiteral("password"))
        ->setText(QStringLiteral("not-the-password"));
    connect->findChild<QCheckBox*>(QStringLiteral("tls"))->setChecked(Peer().tls);
    connect->findChild<QPushButton*>(QStringLiteral("connect"))->click();
    guitest::Settle(10);

    ASSERT_TRUE(WaitFor([&] {
        if (auto* question = FirstShown<CertificateQuestion>())
            question->findChild<QPushButton*>(QStringLiteral("trust"))->click();
        return !Shown<QMessageBox>().empty();
    }));
    // The server closes after its refusal; that close is no second alert.
    EXPECT_TRUE(WaitFor([&] { return !m_app->IsConnected(); }));
    guitest::Settle(1500);
    const std::vector<QMessageBox*> alerts = Shown<QMessageBox>();
    ASSERT_EQ(alerts.size(), 1u);
    // The server's words as they came, inside the program's own sentence.
    EXPECT_EQ(alerts.front()->text(), QStringLiteral("The server refused the login:\n\n") +
                                          QString::fromLatin1(Peer().wrongLogin));
    EXPECT_FALSE(m_app->IsLoggedIn());
    EXPECT_TRUE(window->ConnectionLabel()->text().startsWith(QStringLiteral("Disconnected")))
        << window->ConnectionLabel()->text().toStdString();
    // Today the connect window closes when it connects and does not come back after a refusal:
    // what was typed is not offered again.
    EXPECT_EQ(FirstShown<HConnectWindow>(), nullptr);
}

TEST_P(InteropGui, ChatComesBackAndAPrivateMessageReachesATerminalClient)
{
    std::string nick;
    ASSERT_TRUE(LogIn(true, &nick));
    const auto [cli, other] = ListeningCli(nick);
    ASSERT_GE(cli, 0);
    SendPrivateMessage(size_t(cli), other, "private word from " + nick);
}

TEST_P(InteropGui, AGuestMaySendMessages)
{
    ASSERT_TRUE(LogIn(false));
    HWindow* window = m_app->MainWindow();
    if (Peer().mobius) {
        // mobius sends the rights (354) with the login: bit 40 for private messages.
        ASSERT_TRUE(WaitFor([&] { return m_app->Engine().Access().has_value(); }));
        EXPECT_TRUE(m_app->Engine().Access()->Allows(AccessBits::SendMessage));
    }
    // phxd sends no rights at all: nothing is greyed out then, and it refuses what it must.
    const auto [cli, other] = ListeningCli("Guest");
    ASSERT_GE(cli, 0);
    window->UserList()->setCurrentRow(RowOf(QString::fromStdString(other)));
    guitest::Settle(1000);
    window->UpdateCommandStates();
    for (const CommandPlace place : {CommandPlace::Toolbar, CommandPlace::Menu})
        EXPECT_TRUE(window->Action(MainCommand::SendMessage, place)->isEnabled()) << int(place);
    // And the server agrees: the message goes through.
    SendPrivateMessage(size_t(cli), other, "a guest's word, " + other);
}

TEST_P(InteropGui, TheFileWindowListsTheTopFolderAndADownloadLandsWhole)
{
    ASSERT_TRUE(LogIn(false));
    HWindow* window = m_app->MainWindow();
    window->UpdateCommandStates();
    ASSERT_TRUE(window->Action(MainCommand::Files, CommandPlace::Toolbar)->isEnabled());
    window->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
    HFileWindow* files = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (files = window->FileWindow()) != nullptr; }));
    auto top = [&] {
        std::vector<std::string> names;
        const HFileItem* root = files->List()->Model()->Root();
        for (int i = 0; i < root->ChildCount(); ++i)
            names.push_back(root->ChildAt(i)->DecodedName());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto has = [&](const std::string& name) {
        const auto names = top();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Uploads of other runs may stand beside them.
    ASSERT_TRUE(WaitFor([&] {
        return has("readme.txt") && has("random-5mb.bin") && has("Subfolder") && has("Uploads");
    })) << ::testing::PrintToString(top());

    // The small file, then the big one: several reads, and on mobius the fork header it sends
    // past the count, which the next read must not take for data.
    for (const char* name : {"readme.txt", "random-5mb.bin"}) {
        SCOPED_TRACE(name);
        const HFileItem* root = files->List()->Model()->Root();
        HFileItem* item = nullptr;
        for (int i = 0; i < root->ChildCount(); ++i)
            if (root->ChildAt(i)->DecodedName() == name) item = root->ChildAt(i);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->IsFolder());
        files->List()->SelectItem(item);
        files->MessageReceived(kit::Message(filemsg::kDownloadCommand));
        // A file not in the download folder yet goes without a question.
        guitest::Settle(200);
        EXPECT_EQ(files->Question(), nullptr);

        const fs::path landed = m_dir / "Downloads" / name;
        const std::string expected = ReadWhole(m_files / name);
        ASSERT_FALSE(expected.empty()) << "the served " << name;
        EXPECT_TRUE(WaitFor([&] {
            std::error_code error;
            return fs::file_size(landed, error) == expected.size() &&
                   m_app->TaskWindow()->CountFileTrans() == 0;
        })) << (fs::exists(landed) ? std::to_string(fs::file_size(landed)) + " bytes"
                                   : std::string("nothing"))
            << ", " << m_app->TaskWindow()->CountFileTrans() << " transfers listed";
        EXPECT_TRUE(ReadWhole(landed) == expected) << "the bytes differ";
    }
    guitest::Settle(500);
    for (QMessageBox* box : Shown<QMessageBox>()) ADD_FAILURE() << box->text().toStdString();
}

TEST_P(InteropGui, SpacePreviewsTheReadmeAndAPicture)
{
    // A picture of our own beside the served files, for this run only.
    const std::string picture = "kob-preview-" + std::to_string(getpid()) + ".png";
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString((m_files / picture).string()), "PNG"));
    struct Remove {
        fs::path path;
        ~Remove() { fs::remove(path); }
    } remove{m_files / picture};

    ASSERT_TRUE(LogIn(false));
    HWindow* window = m_app->MainWindow();
    window->UpdateCommandStates();
    window->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
    HFileWindow* files = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (files = window->FileWindow()) != nullptr; }));
    auto row = [&](const std::string& name) -> HFileItem* {
        const HFileItem* root = files->List()->Model()->Root();
        for (int i = 0; i < root->ChildCount(); ++i)
            if (root->ChildAt(i)->DecodedName() == name) return root->ChildAt(i);
        return nullptr;
    };
    ASSERT_TRUE(WaitFor([&] { return row("readme.txt") && row(picture); }));

    auto space = [&](const std::string& name) {
        HPreviewWindow* before = files->Preview();
        files->List()->SelectItem(row(name));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(files->List(), &press);
        WaitFor([&] { return files->Preview() && files->Preview() != before; });
        return files->Preview();
    };
    QPointer<HPreviewWindow> preview = space("readme.txt");
    ASSERT_TRUE(preview);
    ASSERT_TRUE(WaitFor([&] { return preview->Showing() != HPreviewWindow::Page::Progress; }));
    ASSERT_EQ(preview->Showing(), HPreviewWindow::Page::Text)
        << preview->MessageView()->text().toStdString();
    std::string served = ReadWhole(m_files / "readme.txt");
    std::erase(served, '\r');  // CR LF line ends are shown as line breaks
    EXPECT_EQ(preview->TextView()->toPlainText().toStdString(), served);
    preview->close();

    preview = space(picture);
    ASSERT_TRUE(preview);
    ASSERT_TRUE(WaitFor([&] { return preview->Showing() != HPreviewWindow::Page::Progress; }));
    ASSERT_EQ(preview->Showing(), HPreviewWindow::Page::Image)
        << preview->MessageView()->text().toStdString();
    EXPECT_EQ(preview->ImageSize(), QSize(320, 240));
    preview->close();
    EXPECT_TRUE(Shown<QMessageBox>().empty());
    EXPECT_FALSE(fs::exists(m_dir / "Downloads" / picture)) << "a preview is written nowhere";
}

TEST_P(InteropGui, TheNewsWindowShowsTheServersPosts)
{
    ASSERT_TRUE(LogIn(false));
    HWindow* window = m_app->MainWindow();
    window->UpdateCommandStates();
    window->Action(MainCommand::News, CommandPlace::Toolbar)->trigger();
    if (Peer().mobius) {
        // A server of version 190: the threaded news, bundle and category of its own.
        HNews15Window* news = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (news = window->News15Window()) != nullptr; }));
        EXPECT_TRUE(WaitFor([&] {
            const QStringList rows = newstest::Rows(*news->CategoryList());
            // A bundle's row shows its count after the name.
            return rows.filter(QRegularExpression(QStringLiteral("^General\\b"))).size() == 1 &&
                   rows.filter(QRegularExpression(QStringLiteral("^Testing\\b"))).size() == 1;
        })) << newstest::Rows(*news->CategoryList()).join(" | ").toStdString();
        return;
    }
    // phxd names no version: the flat news, newest post first.
    HNewsWindow* news = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (news = window->NewsWindow()) != nullptr; }));
    EXPECT_TRUE(WaitFor([&] {
        const QString text = news->TextView()->toPlainText();
        const qsizetype second = text.indexOf(QStringLiteral("Second post, for ordering checks."));
        const qsizetype first = text.indexOf(QStringLiteral("Flat news post #1."));
        return second >= 0 && first > second;
    })) << news->TextView()->toPlainText().toStdString();
}

// Only where TLS is: phxd's port of its own, with a self-signed certificate.
class InteropGuiTls : public InteropGui {};

TEST_P(InteropGuiTls, TheCertificateIsAskedAboutOnceAndTheConnectionGoesOn)
{
    ASSERT_FALSE(fs::exists(KnownServers::DefaultFile()));
    MakeApp("Guest");
    m_app->Start({Url("guest", "")});
    CertificateQuestion* question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = FirstShown<CertificateQuestion>()) != nullptr; }));
    EXPECT_TRUE(question->text().contains(QString::fromStdString(Address())))
        << question->text().toStdString();
    // The one phxd serves, as start.sh made it beside the files.
    const fs::path pem = m_files.parent_path() / "certs" / "cacert.pem";
    if (fs::exists(pem)) {
        QString shown = question->text();
        shown.replace(QLatin1Char('\n'), QLatin1Char(':'));
        const std::string fingerprint = TestCertificate::Fingerprint({ReadWhole(pem), {}});
        ASSERT_FALSE(fingerprint.empty());
        EXPECT_TRUE(shown.contains(QString::fromStdString(fingerprint)))
            << shown.toStdString() << " lacks " << fingerprint;
    }
    EXPECT_FALSE(m_app->IsLoggedIn()) << "nothing goes on before the answer";
    question->findChild<QPushButton*>(QStringLiteral("trust"))->click();
    ASSERT_TRUE(GetIn("Guest"));
    EXPECT_TRUE(m_app->MainWindow()->ConnectionLabel()->text().endsWith(QStringLiteral("(TLS)")))
        << m_app->MainWindow()->ConnectionLabel()->text().toStdString();
    const std::string kept = ReadWhole(KnownServers::DefaultFile());
    EXPECT_NE(kept.find(std::to_string(m_port)), std::string::npos) << kept;

    // The next connection knows the certificate and asks nothing.
    m_questions = 0;
    MakeApp("Guest");
    m_app->Start({Url("guest", "")});
    ASSERT_TRUE(GetIn("Guest"));
    EXPECT_EQ(m_questions, 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, InteropGui, ::testing::ValuesIn(kPeers),
                         [](const ::testing::TestParamInfo<GuiPeer>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Servers, InteropGuiTls, ::testing::Values(kPeers[2]),
                         [](const ::testing::TestParamInfo<GuiPeer>& info) {
                             return std::string(info.param.name);
                         });

// The servers window asks the real tracker, on which mobius registers at its start.
TEST(InteropGuiTracker, TheServersWindowListsMobiusFromTheTracker)
{
    const std::string tracker = guiinterop::Env("KOB_PEER_TRACKER");
    if (!guiinterop::HostAndPort(tracker))
        GTEST_SKIP() << "no KOB_PEER_TRACKER: " << guiinterop::kHowToRun;
    const fs::path dir =
        fs::temp_directory_path() / ("kob-igui-tracker-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        HApp app(HApp::Options{dir / "config", dir / "Bookmarks", dir / "data", {}});
        app.Prefs().SetData("trackers", tracker + "\n");
        app.Start();
        app.MainWindow()->Action(MainCommand::Servers, CommandPlace::Toolbar)->trigger();
        HServersWindow* servers = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (servers = FirstShown<HServersWindow>()) != nullptr; }));
        auto row = [&]() -> int {
            const QAbstractItemModel* model = servers->Table().model();
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->data(model->index(i, HServerListModel::kName)).toString() ==
                    QStringLiteral("mobius test server"))
                    return i;
            return -1;
        };
        ASSERT_TRUE(WaitFor([&] {
            return servers->TrackerRows().topLevelItem(0)->text(2) == QStringLiteral("Done");
        })) << servers->TrackerRows().topLevelItem(0)->text(2).toStdString();
        ASSERT_GE(row(), 0) << servers->KnownCount() << " servers listed";
        const HServerListModel::Row& found = servers->ShownServer(row());
        const auto mobius = guiinterop::HostAndPort(guiinterop::Env("KOB_PEER_MOBIUS"));
        if (mobius) {
            EXPECT_EQ(found.port, mobius->second);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
