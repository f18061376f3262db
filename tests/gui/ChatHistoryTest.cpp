// The chat kept on disk, seen through the real program: lines written while connected come
// back dimmed above the mark when the same server's chat opens again.
#include "FakeHotlineServer.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatHistory.h"
#include "chat/ChatLogView.h"
#include "chat/ChatUtils.h"
#include "chat/HMsgChatWindow.h"
#include "store/BookmarkFile.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

constexpr const char* kHostileName = "../Town/\x01Hall";

bool WaitFor(const std::function<bool()>& done)
{
    return guitest::WaitFor(done, 10000);
}

// The colour of the first character of the block that holds `text`.
QColor ColourOf(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().contains(text)) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat().foreground().color();
    }
    return {};
}

// Whether today's public chat file of the test server holds `text`, read as it lies on disk.
bool FileHolds(const fs::path& logs, const std::string& text)
{
    std::ifstream in(ChatLog(logs).FileFor(kHostileName, "", std::time(nullptr)));
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

}  // namespace

TEST(ChatHistory, LinesOfTheLastConnectionComeBackDimmedAboveTheReconnectedMark)
{
    const fs::path dir = fs::temp_directory_path() / ("kob-history-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> dropNow{false}, done{false};
    std::thread serverSide([&] {
        FakeHotlineConnection::LoginScript script;
        script.serverName = kHostileName;
        script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "alice")};
        for (int round = 0; round < 2; ++round) {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin(script)) return;
            if (round == 0) {
                client->Send(
                    FakeHotlineConnection::Unsolicited(106).AddText(101, "\r  alice:  kept words"));
                client->Send(FakeHotlineConnection::Unsolicited(104)
                                 .AddInt16(103, 1)
                                 .AddText(102, "alice")
                                 .AddText(101, "a secret"));
                for (int i = 0; i < 500 && !dropNow; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                client->Close();
                continue;
            }
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    {
        HApp::Options options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"};
        HApp app(options);
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("auto_reconnect", false);
        const QString address = QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port());
        app.Start({address});
        HWindow* window = app.MainWindow();
        ASSERT_TRUE(WaitFor([&] {
            return window->ChatLog()->toPlainText().contains(QStringLiteral("kept words"));
        }));
        EXPECT_FALSE(window->ChatLog()->toPlainText().contains(ChatHistory::HistoryMark()))
            << "a first visit has no history";
        // The history holds lines a moment, never longer than a second, with no quitting.
        ASSERT_TRUE(WaitFor([&] { return FileHolds(dir / "logs", "kept words"); }));
        HMsgChatWindow* talk = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (talk = window->FindMsgChat(1)) != nullptr; }));
        talk->close();
        dropNow = true;
        ASSERT_TRUE(WaitFor([&] { return !app.IsConnected(); }));

        // The folder is the server's name made harmless, and nothing lies outside it.
        const std::string folder = ChatLog::SafeName(kHostileName);
        EXPECT_EQ(folder, "___Town__Hall");
        std::vector<std::string> entries;
        for (const auto& e : fs::directory_iterator(dir / "logs"))
            entries.push_back(e.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{folder});

        app.OpenArgument(address);
        ASSERT_TRUE(WaitFor([&] {
            return window->ChatLog()->toPlainText().contains(ChatHistory::ReconnectedMark());
        }));
        const QString text = window->ChatLog()->toPlainText();
        EXPECT_LT(text.indexOf(QStringLiteral("alice:  kept words")),
                  text.indexOf(ChatHistory::ReconnectedMark()));
        const QColor dim =
            ChatHistory::Dimmed(ChatUtils::ToQColor(app.Prefs().GetColor("font_color")),
                                ChatUtils::ToQColor(app.Prefs().GetColor("back_color")));
        EXPECT_EQ(ColourOf(*window->ChatLog()->document(), QStringLiteral("kept words")), dim);

        // The conversation opened again shows what was said in it.
        ASSERT_TRUE(WaitFor([&] { return window->UserList()->CountItems() == 1; }));
        HMsgChatWindow* again = window->MakeMessageChat(1, 128, "alice", "");
        EXPECT_TRUE(again->ChatLog()->toPlainText().contains(QStringLiteral("alice: a secret")));
        EXPECT_TRUE(again->ChatLog()->toPlainText().contains(ChatHistory::HistoryMark()));
        again->close();

        // Logging off: nothing more is written, and nothing is shown.
        app.Prefs().SetData("chat_history", false);
        const auto before = app.ChatLogs().LastLines(app.HistoryServer(), "", 100);
        app.KeepChat("", "\r  alice:  not kept");
        app.Prefs().SetData("chat_history", true);
        EXPECT_EQ(app.ChatLogs().LastLines(app.HistoryServer(), "", 100), before);
        // Held back a moment, the last words still reach the file when the program ends.
        app.KeepChat("", "\r  alice:  last words");
        EXPECT_FALSE(FileHolds(dir / "logs", "last words"));
        done = true;
    }
    EXPECT_TRUE(FileHolds(dir / "logs", "last words")) << "a normal exit loses nothing";
    done = true;
    dropNow = true;
    serverSide.join();
    fs::remove_all(dir);
}

TEST(ChatHistory, ABookmarkThatSaysSoKeepsItsServersChatOutOfTheHistory)
{
    const fs::path dir =
        fs::temp_directory_path() / ("kob-history-off-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start());
    std::atomic<bool> done{false};
    std::thread serverSide([&] {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
        client->Send(FakeHotlineConnection::Unsolicited(106).AddText(101, "\r  bob:  not kept"));
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    {
        Bookmark bookmark{"127.0.0.1", "", "", server.Port()};
        bookmark.keepHistory = false;
        ASSERT_TRUE(BookmarkFile::Save(dir / "Bookmarks", "Quiet", bookmark));
        HApp::Options options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"};
        HApp app(options);
        app.Prefs().SetData("auto_reconnect", false);
        app.Start({QString::fromStdString((dir / "Bookmarks" / "Quiet").string())});
        ASSERT_TRUE(WaitFor([&] {
            return app.MainWindow()->ChatLog()->toPlainText().contains(QStringLiteral("not kept"));
        }));
        app.KeepChat("", "\r  bob:  nor this");
        EXPECT_FALSE(fs::exists(dir / "logs") && !fs::is_empty(dir / "logs"));
        done = true;
    }
    done = true;
    serverSide.join();
    fs::remove_all(dir);
}
