// The servers window against fake trackers: every tracker asked at once, the rows of all of
// them in one table that filters and sorts, a failing tracker's reason, and what connecting
// and bookmarking send.

#include "FakeTracker.h"
#include "GuiWait.h"

#include "store/BookmarkFile.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "trackerui/HServersWindow.h"
#include "trackerui/HTrackerListDialog.h"
#include "trackerui/ServersMessages.h"
#include "widgets/MessageBridge.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>

using kobtest::FakeTracker;

namespace {

class ServersWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("kob-servers-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, m_dir);
        m_application = std::make_unique<MessageBridge>(
            [this](const kit::Message& m) { m_toApp.push_back(m); });
        m_owner = std::make_unique<MessageBridge>(
            [this](const kit::Message& m) { m_toOwner.push_back(m); });
    }
    void TearDown() override
    {
        m_window.reset();
        m_prefs.reset();
        std::filesystem::remove_all(m_dir);
    }

    void Open(const std::vector<const FakeTracker*>& trackers, const std::string& extra = {})
    {
        std::string list = extra;
        for (const FakeTracker* t : trackers)
            list += "127.0.0.1:" + std::to_string(t->Port()) + "\n";
        m_prefs->SetData("trackers", list);
        m_window = std::make_unique<HServersWindow>(
            ServersContext{*m_prefs, m_application->Messenger(), m_owner->Messenger()});
        m_window->show();
    }
    // True once no tracker row is busy any more.
    bool AllDone() const
    {
        QTreeWidget& rows = m_window->TrackerRows();
        for (int i = 0; i < rows.topLevelItemCount(); ++i)
            if (rows.itemWidget(rows.topLevelItem(i), 2)) return false;
        return true;
    }
    QString Status(int tracker) const
    {
        return m_window->TrackerRows().topLevelItem(tracker)->text(2);
    }
    QString Cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_window->Table().model();
        return model->data(model->index(row, column)).toString();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::unique_ptr<MessageBridge> m_application, m_owner;
    std::vector<kit::Message> m_toApp, m_toOwner;
    std::unique_ptr<HServersWindow> m_window;
};

TEST_F(ServersWindowTest, EveryTrackerIsAskedAndTheirServersShowOnceInOneTable)
{
    auto first = FakeTracker::Servers(30);
    auto second = FakeTracker::Servers(45);  // the first 30 are the same servers again
    second[40].name = "Caf\x8E";             // Mac OS Roman
    second[40].users = 900;
    FakeTracker a({first, 7, FakeTracker::Quirk::None});
    FakeTracker b({second, 10, FakeTracker::Quirk::None});
    FakeTracker liar({FakeTracker::Servers(2), 50, FakeTracker::Quirk::CountTooLarge});
    ASSERT_TRUE(a.Start() && b.Start() && liar.Start());
    m_prefs->SetData("encoding", TextUtils::EncodingValueForLabel("MacRoman"));
    Open({&a, &b, &liar});
    ASSERT_TRUE(guitest::WaitFor([this] { return AllDone(); }));

    // Servers from every tracker, each once (the liar's two are among them too).
    EXPECT_EQ(m_window->KnownCount(), 45);
    EXPECT_EQ(Status(0), "Done");
    EXPECT_EQ(Status(1), "Done");
    EXPECT_EQ(Status(2), "The tracker announced 7 servers and sent 2.");
    EXPECT_EQ(m_window->TrackerRows().topLevelItem(1)->text(1), "45");

    // Sorted by users, most first: the converted name leads.
    EXPECT_EQ(Cell(0, HServerListModel::kName), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(Cell(0, HServerListModel::kUsers), "900");
    // Numbers sort as numbers, not as text.
    m_window->Table().sortByColumn(HServerListModel::kUsers, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, HServerListModel::kUsers), "0");
    EXPECT_EQ(Cell(44, HServerListModel::kUsers), "900");
    m_window->Table().sortByColumn(HServerListModel::kName, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, HServerListModel::kName), QString::fromUtf8("Caf\xc3\xa9"));

    // The filter matches name and description, in any case, as the user types.
    m_window->FilterBox().setText("SERVER 4");
    EXPECT_EQ(m_window->ShownCount(), 6);  // "Server 4", and "Server 40" to "Server 44"
    m_window->FilterBox().setText("description of server 12");
    EXPECT_EQ(m_window->ShownCount(), 1);
    EXPECT_EQ(Cell(0, HServerListModel::kName), "Server 12");
    m_window->FilterBox().clear();
    EXPECT_EQ(m_window->ShownCount(), 45);
}

// A tracker that sends records without end: the list stops at its count with a note, and a
// second round of asking starts from nothing and stops there again.
TEST_F(ServersWindowTest, AListWithoutEndStopsAtItsCountAndASecondRoundStartsOver)
{
    FakeTracker endless({FakeTracker::Servers(5), 50, FakeTracker::Quirk::EndlessRecords});
    ASSERT_TRUE(endless.Start());
    Open({&endless});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) m_window->Refresh();
        ASSERT_TRUE(guitest::WaitFor([this] { return AllDone(); }));
        EXPECT_EQ(Status(0),
                  "Done: The tracker sent more servers than the 5 it announced; the "
                  "rest were not read.");
        EXPECT_EQ(m_window->KnownCount(), 5);
        EXPECT_EQ(m_window->TrackerRows().topLevelItem(0)->text(1), "5");
    }
}

TEST_F(ServersWindowTest, ConnectingAndBookmarkingSendTheServersAddress)
{
    FakeTracker a({FakeTracker::Servers(3), 50, FakeTracker::Quirk::None});
    ASSERT_TRUE(a.Start());
    Open({&a});
    ASSERT_TRUE(guitest::WaitFor([this] { return AllDone() && m_window->KnownCount() == 3; }));
    m_window->FilterBox().setText("Server 2");
    ASSERT_EQ(m_window->ShownCount(), 1);

    m_window->ConnectTo(0);
    m_window->ConnectWithLogin(0);
    m_window->AddToBookmarks(0);
    ASSERT_TRUE(guitest::WaitFor([this] { return m_toApp.size() == 1 && m_toOwner.size() == 2; }));
    EXPECT_EQ(m_toApp[0].what, serversmsg::kConnectRequest);
    const auto* guest = m_toApp[0].Body<Bookmark>();
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->address, "10.0.0.2");
    EXPECT_EQ(guest->port, 5502);
    EXPECT_EQ(guest->login, "");
    EXPECT_EQ(m_toOwner[0].what, serversmsg::kConnectWindow);
    EXPECT_EQ(m_toOwner[0].GetInt16("port"), 5502);
    EXPECT_EQ(m_toOwner[1].what, serversmsg::kAddBookmark);
    EXPECT_EQ(m_toOwner[1].GetString("name"), "Server 2");
    EXPECT_EQ(m_toOwner[1].GetString("address"), "10.0.0.2");
}

TEST_F(ServersWindowTest, ASilentTrackerIsStoppedByRefreshAndClosingAndTheListIsEdited)
{
    FakeTracker silent({{}, 50, FakeTracker::Quirk::NeverAnswers});
    FakeTracker a({FakeTracker::Servers(4), 50, FakeTracker::Quirk::None});
    ASSERT_TRUE(silent.Start() && a.Start());
    Open({&silent});
    guitest::Settle(100);
    EXPECT_FALSE(AllDone()) << "the silent tracker is still being asked";

    // A new list asks again at once; the silent tracker's fetch is given up, not waited for.
    m_window->SetTrackers({{"127.0.0.1", a.Port()}, {"127.0.0.1", silent.Port()}});
    EXPECT_EQ(m_prefs->GetString("trackers"), "127.0.0.1:" + std::to_string(a.Port()) +
                                                  "\n127.0.0.1:" + std::to_string(silent.Port()));
    ASSERT_TRUE(guitest::WaitFor([this] { return m_window->KnownCount() == 4; }));
    EXPECT_EQ(m_window->TrackerRows().topLevelItemCount(), 2);
    m_window->close();  // must not wait for the silent tracker
    m_window.reset();

    // The dialog takes only addresses it can read.
    HTrackerListDialog dialog({{"t.example.org", 5498}});
    dialog.List().addItem("bad host:0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    delete dialog.List().takeItem(1);
    dialog.List().addItem("[::1]:6000");
    dialog.accept();
    ASSERT_EQ(dialog.Trackers().size(), 2u);
    EXPECT_EQ(dialog.Trackers()[1].host, "::1");
    EXPECT_EQ(dialog.Trackers()[1].port, 6000);
}

}  // namespace

TEST_F(ServersWindowTest, EscapeEmptiesTheFilterFirstAndThenCloses)
{
    Open({});
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    m_window->FilterBox().setFocus();
    QTest::keyClicks(&m_window->FilterBox(), QStringLiteral("town"));
    QTest::keyClick(&m_window->FilterBox(), Qt::Key_Escape);
    EXPECT_TRUE(m_window->FilterBox().text().isEmpty());
    EXPECT_TRUE(m_window->isVisible()) << "the first Escape only empties the filter";
    QTest::keyClick(&m_window->FilterBox(), Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
}
