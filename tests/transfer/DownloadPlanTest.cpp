#include "transfer/DownloadPlan.h"

#include <gtest/gtest.h>

using hl::DownloadPlan;

TEST(DownloadPlanTest, ReadsTheRestOnceAndNeverMore)
{
    // 133 bytes before the data: the object start, an "INFO" fork of 77, the fork header.
    struct Case {
        const char* what;
        DownloadPlan::Facts facts;
        uint64_t toRead;
        uint64_t fullSize;
    } const cases[] = {
        {"fresh download", {100, 0, 133, 233, std::nullopt}, 100, 100},
        {"fresh, 108 counts only the data", {100, 0, 133, 100, std::nullopt}, 100, 100},
        {"resume, the fork gives the rest", {60, 40, 133, 193, 100}, 60, 100},
        {"resume, the fork gives the whole", {100, 40, 133, 193, std::nullopt}, 60, 100},
        {"resume, the whole and 207", {100, 40, 133, 0, 100}, 60, 100},
        {"resume, nothing left to send", {100, 100, 133, 133, std::nullopt}, 0, 100},
        {"resume, 108 too small to trust", {60, 40, 133, 50, std::nullopt}, 60, 100},
        {"resume, no 108 nor 207", {60, 40, 133, 0, std::nullopt}, 60, 100},
    };
    for (const Case& c : cases) {
        const DownloadPlan plan = DownloadPlan::For(c.facts);
        EXPECT_EQ(plan.toRead, c.toRead) << c.what;
        EXPECT_EQ(plan.fullSize, c.fullSize) << c.what;
    }
}
