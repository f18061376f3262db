#include "engine/ReconnectSchedule.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ReconnectSchedule, WaitsDoubleUpToAMinuteAndJitterOnlyShortensThem)
{
    const std::chrono::milliseconds expected[] = {2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (double random : {0.0, 0.5, 0.999}) {
        ReconnectSchedule schedule([random] { return random; });
        const auto now = ReconnectSchedule::Clock::time_point{} + 1000s;
        for (size_t i = 0; i < std::size(expected); ++i) {
            const auto wait = schedule.Schedule(now);
            EXPECT_LE(wait, expected[i]) << "try " << i + 1;
            EXPECT_GE(wait, expected[i] * 8 / 10) << "try " << i + 1;
            EXPECT_EQ(schedule.Attempts(), int(i + 1));
            schedule.Start();
        }
    }
}

TEST(ReconnectSchedule, CountsDownInWholeSecondsAndStartsOverAfterAReset)
{
    ReconnectSchedule schedule([] { return 0.0; });
    const auto t0 = ReconnectSchedule::Clock::time_point{} + 50s;
    EXPECT_FALSE(schedule.Active());
    EXPECT_EQ(schedule.Schedule(t0), 2s);
    EXPECT_TRUE(schedule.Pending());
    EXPECT_EQ(schedule.SecondsLeft(t0), 2);
    EXPECT_EQ(schedule.SecondsLeft(t0 + 1500ms), 1);
    EXPECT_FALSE(schedule.Due(t0 + 1999ms));
    EXPECT_TRUE(schedule.Due(t0 + 2s));
    EXPECT_EQ(schedule.SecondsLeft(t0 + 3s), 0);
    schedule.Start();
    EXPECT_FALSE(schedule.Pending());
    EXPECT_FALSE(schedule.Due(t0 + 10s)) << "a started try is not due again";
    EXPECT_EQ(schedule.Schedule(t0), 4s);
    schedule.Reset();
    EXPECT_FALSE(schedule.Active());
    EXPECT_EQ(schedule.Schedule(t0), 2s);
}

TEST(ReconnectSchedule, ATryThatGetsInStartsTheWaitsOverOnlyOnceItsConnectionHasLasted)
{
    ReconnectSchedule schedule([] { return 0.0; });
    auto now = ReconnectSchedule::Clock::time_point{} + 50s;
    EXPECT_EQ(schedule.Schedule(now), 2s);
    schedule.Start();
    schedule.LoggedIn(now);
    EXPECT_FALSE(schedule.Active());
    EXPECT_FALSE(schedule.Pending());
    // Dropped at once, and again just short of the steady time: failed tries both.
    EXPECT_EQ(schedule.Schedule(now + 1s), 4s);
    schedule.Start();
    now += 5s;
    schedule.LoggedIn(now);
    EXPECT_EQ(schedule.Schedule(now + ReconnectSchedule::kSteadyConnection - 1ms), 8s);
    schedule.Start();
    // One that lasted: the next loss is a first one, and so is the one after its own try.
    now += 10s;
    schedule.LoggedIn(now);
    EXPECT_EQ(schedule.Schedule(now + ReconnectSchedule::kSteadyConnection), 2s);
    EXPECT_EQ(schedule.Attempts(), 1);
    schedule.Start();
    now += 100s;
    schedule.LoggedIn(now);
    EXPECT_EQ(schedule.Schedule(now + 10min), 2s);
    // A Reset forgets a connection that did not last.
    schedule.Start();
    schedule.LoggedIn(now);
    schedule.Reset();
    EXPECT_EQ(schedule.Schedule(now), 2s);
}

TEST(ReconnectSchedule, TellsAKickOrBanFromOtherReasons)
{
    const struct {
        const char* text;
        bool kicked;
    } cases[] = {
        {"You have been kicked by admin.", true},
        {"You are BANNED from this server", true},
        {"Temporary ban for 10 minutes", true},
        {"Server will stop services\nrestarting for an update", false},
        {"Connection was closed\nConnection reset by peer Type: 104", false},
        {"The server is banner-free", false},
        {"Server was stopped or you were kicked.", false},
        {"Connection was closed...: Server was stopped or you were kicked.", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReconnectSchedule::SaysKickedOrBanned(c.text), c.kicked) << c.text;
}
