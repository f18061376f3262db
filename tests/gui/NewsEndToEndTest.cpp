// The real program against the fake server's news: the window chosen by the server's version,
// threaded news from the tree down to a reply on the wire, creating and deleting through the
// dialogs, a refused request, and flat news with a post coming back on top.

#include "FakeHotlineServer.h"
#include "FakeNewsBoard.h"
#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/AccessBits.h"
#include "engine/HLProtocol.h"
#include "engine/NewsMessages.h"
#include "files/HDialog.h"
#include "news/HArticleItem.h"
#include "news/HArticleList.h"
#include "news/HArticleView.h"
#include "news/HCategoryList.h"
#include "news/HNews15Window.h"
#include "news/HNewsCaption.h"
#include "news/HNewsWindow.h"
#include "news/HPostNewsDialog.h"
#include "news/HPostThreadWindow.h"
#include "news/NewsMessages.h"
#include "news/NewsToolBar.h"
#include "store/HPrefs.h"
#include "widgets/URLTextView.h"

#include "GuiWait.h"
#include "NewsTreeRows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;
using Transaction = FakeHotlineConnection::Transaction;

namespace {

using newstest::RowNamed;
using newstest::Rows;

bool WaitFor(const std::function<bool()>& done)
{
    return guitest::WaitFor(done, 10000);
}

// One client served by the news board after a login that reports `version`; every request
// it sends is kept for the test to look at.
class NewsServer {
public:
    // With access, the server tells the user its access bits (354) right after the login.
    explicit NewsServer(uint16_t version, std::optional<uint64_t> access = std::nullopt)
        : m_access(access)
    {
        m_ok = m_server.Start();
        m_thread = std::thread([this, version] { Serve(version); });
    }
    ~NewsServer()
    {
        m_stop = true;
        m_thread.join();
    }

    bool Ok() const { return m_ok; }
    uint16_t Port() const { return m_server.Port(); }
    kobtest::FakeNewsBoard& Board() { return m_board; }

    // The first request of this type not taken yet; the GUI's events run while it waits (up
    // to ten seconds), since what the windows post is what makes the request.
    std::optional<Transaction> Take(uint16_t type)
    {
        std::optional<Transaction> found;
        WaitFor([&] {
            std::lock_guard guard(m_lock);
            for (auto it = m_seen.begin(); it != m_seen.end(); ++it) {
                if (it->Type() != type) continue;
                found = std::move(*it);
                m_seen.erase(it);
                return true;
            }
            return false;
        });
        return found;
    }

private:
    void Serve(uint16_t version)
    {
        auto client = m_server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake()) return;
        FakeHotlineConnection::LoginScript script;
        script.version = version;
        if (!client->ServeLogin(script)) return;
        if (m_access) {
            kobtest::WireBytes bits;
            kobtest::PutU32(bits, uint32_t(*m_access >> 32));
            kobtest::PutU32(bits, uint32_t(*m_access));
            client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                             .AddBytes(hl::FIELD_USER_ACCESS, bits));
        }
        while (!m_stop && client->IsOpen()) {
            auto t = client->ReadTransaction(std::chrono::milliseconds(50));
            if (!t) continue;
            if (kobtest::FakeNewsBoard::Handles(t->Type())) {
                std::optional<std::string> announcement;
                client->Send(m_board.Answer(*t, "tester", &announcement));
                if (announcement)
                    client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED)
                                     .AddText(hl::FIELD_DATA, *announcement));
            }
            std::lock_guard guard(m_lock);
            m_seen.push_back(std::move(*t));
        }
    }

    std::optional<uint64_t> m_access;
    kobtest::FakeHotlineServer m_server;
    kobtest::FakeNewsBoard m_board;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<Transaction> m_seen;
    std::thread m_thread;
};

std::vector<std::string> PathLevels(const Transaction& t)
{
    return kobtest::PathOf(t.Fields(), hl::FIELD_NEWS_PATH);
}

template <class T>
T* Shown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class NewsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-news-e2e-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override
    {
        app.reset();
        server.reset();
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left.emplace_back(w);
        for (QPointer<QWidget>& w : left) delete w.data();
        fs::remove_all(m_dir);
    }

    // Connects to a server of this version and chooses "News" as the user does.
    HWindow* ConnectAndOpenNews(uint16_t version, std::optional<uint64_t> access = std::nullopt)
    {
        server = std::make_unique<NewsServer>(version, access);
        EXPECT_TRUE(server->Ok());
        app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        app->Prefs().SetData("nick", std::string("tester"));
        app->Start({QStringLiteral("hotline://guest@127.0.0.1:%1/").arg(server->Port())});
        HWindow* window = app->MainWindow();
        EXPECT_TRUE(WaitFor([&] { return app->ServerVersion() == version; }));
        window->UpdateCommandStates();
        EXPECT_TRUE(window->Action(MainCommand::News)->isEnabled());
        EXPECT_TRUE(window->Action(MainCommand::News, CommandPlace::Toolbar)->isEnabled());
        window->Action(MainCommand::News)->trigger();
        return window;
    }

    std::unique_ptr<NewsServer> server;
    std::unique_ptr<HApp> app;

private:
    fs::path m_dir;
};

}  // namespace

TEST_F(NewsEndToEnd, ThreadedNewsFromTheTreeToAReplyOnTheWire)
{
    HWindow* window = ConnectAndOpenNews(151);
    ASSERT_TRUE(WaitFor([&] { return window->News15Window() != nullptr; }));
    EXPECT_EQ(window->NewsWindow(), nullptr);
    HNews15Window* news = window->News15Window();
    HCategoryList* tree = news->CategoryList();
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 3; }));
    EXPECT_EQ(Rows(*tree),
              (QStringList{"Announcements   (2)", "Community   (1)", "Staff Only   (0)"}));

    tree->expandItem(tree->topLevelItem(0));
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItem(0)->childCount() == 2; }));
    EXPECT_EQ(Rows(*tree), (QStringList{"Announcements   (2)", "  General   (4)", "  Archive   (1)",
                                        "Community   (1)", "Staff Only   (0)"}));

    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    HArticleList* list = news->ArticleList();
    ASSERT_TRUE(WaitFor([&] { return list->CountAll() == 4; }));
    EXPECT_EQ(list->Category(),
              (hl::NewsPath{{"Announcements", "Announcements"}, {"General", "General"}}));
    list->sortByColumn(HArticleItem::kDateColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(*list), (QStringList{"Rules", "Welcome", "  Re:Welcome", "    Re:Re:Welcome"}));

    list->setCurrentItem(RowNamed(*list, "Re:Re:Welcome"));
    ASSERT_TRUE(
        WaitFor([&] { return news->ArticleView()->Subject() == QStringLiteral("Re:Re:Welcome"); }));
    EXPECT_EQ(news->ArticleView()->Sender(), QStringLiteral("Bashful"));
    EXPECT_EQ(news->ArticleView()->Article(),
              QStringLiteral("Glad to be here.\nSee http://example.org/"));
    EXPECT_FALSE(news->ArticleView()->Date().isEmpty());
    EXPECT_FALSE(news->Caption()->IsBusy());

    news->ToolBar()->Button(newsmsg::kReply)->trigger();
    ASSERT_TRUE(WaitFor([] { return Shown<HPostThreadWindow>() != nullptr; }));
    HPostThreadWindow* editor = Shown<HPostThreadWindow>();
    // A reply to a reply keeps its subject: no "Re:" piles up.
    EXPECT_EQ(editor->SubjectField()->text(), QStringLiteral("Re:Re:Welcome"));
    editor->TextView()->setPlainText(QStringLiteral("Me too\nyes"));
    editor->PostButton()->click();
    auto post = server->Take(hl::TRAN_NEWS_POST_THREAD);
    ASSERT_TRUE(post);
    const kobtest::WireFields fields = post->Fields();
    EXPECT_EQ(PathLevels(*post), (std::vector<std::string>{"Announcements", "General"}));
    EXPECT_EQ(fields.Integer(hl::FIELD_ARTICLE_ID, 99), 3u) << "the article replied to";
    EXPECT_EQ(fields.Text(hl::FIELD_ARTICLE_TITLE), "Re:Re:Welcome");
    EXPECT_EQ(fields.Text(hl::FIELD_ARTICLE_DATA), "Me too\ryes");
    EXPECT_EQ(fields.Text(hl::FIELD_ARTICLE_FLAVOR), "text/plain");
    EXPECT_EQ(fields.Integer(hl::FIELD_ARTICLE_FLAGS, 99), 0u);
    EXPECT_EQ(server->Board().Articles("Announcements/General").size(), 5u);
    // The reply comes into the list under the article it answers, selected and on show.
    ASSERT_TRUE(WaitFor([&] {
        return list->SelectedArticle() && list->SelectedArticle()->Index() == 5 &&
               news->ArticleView()->Article() == QStringLiteral("Me too\nyes");
    }));
    EXPECT_EQ(Rows(*list), (QStringList{"Rules", "Welcome", "  Re:Welcome", "    Re:Re:Welcome",
                                        "      Re:Re:Welcome"}));

    // Delete the article on show, through the question.
    const QRect row = list->visualItemRect(list->currentItem());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 10, row.center().y()));
    news->ToolBar()->Button(newsmsg::kDelete)->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = news->findChild<QMessageBox*>()) != nullptr; }));
    box->button(QMessageBox::Ok)->click();
    auto removed = server->Take(hl::TRAN_NEWS_DELETE_THREAD);
    ASSERT_TRUE(removed);
    EXPECT_EQ(PathLevels(*removed), (std::vector<std::string>{"Announcements", "General"}));
    EXPECT_EQ(removed->Fields().Integer(hl::FIELD_ARTICLE_ID, 99), 5u);

    // A new category in the bundle, through the one-line dialog.
    tree->setCurrentItem(tree->topLevelItem(0));
    news->ToolBar()->Button(newsmsg::kCreateCategory)->trigger();
    ASSERT_TRUE(WaitFor([] { return Shown<HDialog>() != nullptr; }));
    Shown<HDialog>()->TextField()->setText(QStringLiteral("Chess"));
    Shown<HDialog>()->Button()->click();
    auto created = server->Take(hl::TRAN_NEWS_CREATE_CATEGORY);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Fields().Text(hl::FIELD_NEWS_CATEGORY_NAME), "Chess");
    EXPECT_EQ(PathLevels(*created), (std::vector<std::string>{"Announcements"}));

    // A category the server refuses: the wait ends with the server's text.
    tree->setCurrentItem(RowNamed(*tree, "Staff Only   (0)"));
    ASSERT_TRUE(WaitFor([&] {
        return news->Caption()->Label() ==
               QString::fromLatin1(kobtest::FakeNewsBoard::kRefusedText);
    }));
    EXPECT_FALSE(news->Caption()->IsBusy());
    EXPECT_TRUE(WaitFor([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->windowTitle() == QStringLiteral("Error"))
                return box->text() == QStringLiteral("The server answered:\n\n") +
                                          QString::fromLatin1(kobtest::FakeNewsBoard::kRefusedText);

        return false;
    })) << "the refusal is an alert too";

    // A new connection closes the window of the old server's news.
    window->MessageReceived(kit::Message(appmsg::kCloseWindows));
    EXPECT_TRUE(WaitFor([&] { return window->News15Window() == nullptr; }));
}

TEST_F(NewsEndToEnd, FlatNewsOnAnOlderServerWithAPostComingBackOnTop)
{
    HWindow* window = ConnectAndOpenNews(150);
    ASSERT_TRUE(WaitFor([&] { return window->NewsWindow() != nullptr; }));
    EXPECT_EQ(window->News15Window(), nullptr);
    HNewsWindow* news = window->NewsWindow();
    std::string before = server->Board().FlatNews();
    std::replace(before.begin(), before.end(), '\r', '\n');
    ASSERT_TRUE(
        WaitFor([&] { return news->TextView()->toPlainText() == QString::fromStdString(before); }));
    EXPECT_FALSE(news->Caption()->IsBusy());

    news->ToolBar()->Button(newsmsg::kOpenPostDialog)->trigger();
    ASSERT_TRUE(WaitFor([] { return Shown<HPostNewsDialog>() != nullptr; }));
    Shown<HPostNewsDialog>()->TextView()->setPlainText(QStringLiteral("Hello all\nbye"));
    Shown<HPostNewsDialog>()->PostButton()->click();
    auto post = server->Take(hl::TRAN_NEWS_POST);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->Fields().Text(hl::FIELD_DATA), "Hello all\rbye");
    ASSERT_TRUE(WaitFor([&] {
        return news->TextView()->toPlainText().startsWith(
            QStringLiteral("From tester:\n\nHello all\nbye\n"));
    }));
    EXPECT_TRUE(news->TextView()->toPlainText().endsWith(QString::fromStdString(before)));

    // Asking again brings the open window forward instead of a second one.
    window->Action(MainCommand::News)->trigger();
    guitest::Settle();
    EXPECT_EQ(window->NewsWindow(), news);
}

TEST_F(NewsEndToEnd, WhatTheServerDoesNotAllowIsNotOffered)
{
    const AccessBits readOnly = AccessBits::All()
                                    .With(AccessBits::NewsPostArticle, false)
                                    .With(AccessBits::NewsCreateCategory, false)
                                    .With(AccessBits::NewsDeleteArticle, false)
                                    .With(AccessBits::NewsDeleteCategory, false)
                                    .With(AccessBits::NewsDeleteFolder, false);
    HWindow* window = ConnectAndOpenNews(151, readOnly.Word());
    ASSERT_TRUE(WaitFor([&] { return window->News15Window() != nullptr; }));
    NewsToolBar* tools = window->News15Window()->ToolBar();
    ASSERT_TRUE(WaitFor([&] { return !tools->Button(newsmsg::kPostArticle)->isEnabled(); }));
    for (const uint32_t what : {newsmsg::kReply, newsmsg::kCreateCategory, newsmsg::kDelete})
        EXPECT_FALSE(tools->Button(what)->isEnabled())
            << tools->Button(what)->toolTip().toStdString();
    for (const uint32_t what : {newsmsg::kRefresh, newsmsg::kCreateFolder})
        EXPECT_TRUE(tools->Button(what)->isEnabled())
            << tools->Button(what)->toolTip().toStdString();
}
