// The tracker command as a program: one tracker or every tracker of the settings, as a table
// or as JSON, and the exit status when trackers fail.

#include "CliRunFixture.h"
#include "FakeTracker.h"

#include "store/HPrefs.h"

#include <gtest/gtest.h>

using kobtest::CliRunTest;
using kobtest::FakeTracker;

namespace {

TEST_F(CliRunTest, TrackerPrintsOneTrackersServersAsATableOrJson)
{
    auto servers = FakeTracker::Servers(2);
    servers[1].name = "Caf\x8E \x1b[31m";  // Mac OS Roman, and an escape the terminal never sees
    servers[1].description = "two\rlines";
    FakeTracker tracker({servers, 1, FakeTracker::Quirk::None});
    ASSERT_TRUE(tracker.Start());
    const std::string where = "127.0.0.1:" + std::to_string(tracker.Port());

    auto table = Run({"--encoding", "MacRoman", "tracker", where})->Wait();
    ASSERT_TRUE(table.ended);
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "ADDRESS               USERS NAME / DESCRIPTION\n"
              "10.0.0.0:5500             0 Server 0 / Description of server 0\n"
              "10.0.0.1:5501             1 Caf\xc3\xa9 ^[[31m / two lines\n");

    auto json = Run({"--json", "tracker", where})->Wait();
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.substr(0, json.out.find('\n')),
              "{\"type\":\"server\",\"tracker\":\"" + where +
                  "\",\"address\":\"10.0.0.0\",\"port\":5500,\"users\":0,\"name\":\"Server "
                  "0\",\"description\":\"Description of server 0\"}");
}

TEST_F(CliRunTest, TrackerAsksEveryTrackerOfTheSettingsAndFailsOnlyWhenNoneAnswers)
{
    FakeTracker good({FakeTracker::Servers(3), 50, FakeTracker::Quirk::None});
    FakeTracker liar({FakeTracker::Servers(1), 50, FakeTracker::Quirk::CountTooLarge});
    ASSERT_TRUE(good.Start());
    ASSERT_TRUE(liar.Start());
    struct Case {
        std::vector<const FakeTracker*> trackers;
        int status;
        size_t lines;  // the heading and the servers
    };
    const Case cases[] = {{{&liar, &good}, 0, 1 + 1 + 3}, {{&liar}, 3, 1 + 1}};
    for (const Case& c : cases) {
        auto process = Make({"--timeout", "5", "tracker"});
        {
            HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{},
                         process->ConfigHome() / "kobaltrine");
            std::string list;
            for (const FakeTracker* t : c.trackers)
                list += "127.0.0.1:" + std::to_string(t->Port()) + "\n";
            prefs.SetData("trackers", list);
        }
        ASSERT_TRUE(process->Start());
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(size_t(std::count(outcome.out.begin(), outcome.out.end(), '\n')), c.lines);
        EXPECT_NE(outcome.err.find("tracker 127.0.0.1:" + std::to_string(liar.Port()) +
                                   ": The tracker announced 6 servers and sent 1."),
                  std::string::npos)
            << outcome.err;
    }
}

// Trackers that never end their list: cut off at the count announced (the list shown, with a
// note), or stopped at the time limit with the reason it really was.
TEST_F(CliRunTest, ATrackerWithoutEndIsCutOffAtItsCountOrItsTime)
{
    struct Case {
        FakeTracker::Quirk quirk;
        int status;
        size_t lines;
        std::string err;
    };
    const Case cases[] = {
        {FakeTracker::Quirk::EndlessRecords, 0, 1 + 3,
         "The tracker sent more servers than the 3 it announced; the rest were not read.\n"},
        {FakeTracker::Quirk::Trickles, 3, 1, "The tracker took longer than 4 seconds.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quirk));
        FakeTracker tracker({FakeTracker::Servers(3), 50, c.quirk, std::chrono::milliseconds(200)});
        ASSERT_TRUE(tracker.Start());
        const std::string where = "127.0.0.1:" + std::to_string(tracker.Port());
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = Run({"--timeout", "1", "tracker", where})->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(size_t(std::count(outcome.out.begin(), outcome.out.end(), '\n')), c.lines);
        EXPECT_EQ(outcome.err, "kobaltrine-cli: tracker " + where + ": " + c.err);
    }
}

}  // namespace
