#include "transfer/DownloadPlan.h"

#include <gtest/gtest.h>

using hl::DownloadPlan;

TEST(DownloadPlanTest, ReadsWhatTheForkSaysAndWritesItWhereItBelongs)
{
    // A 100-byte file; 133 bytes before the data: the object start, an "INFO" fork of 77, the
    // fork header.
    struct Case {
        const char* what;
        DownloadPlan::Facts facts;
        uint64_t toRead;
        uint64_t writeAt;
        uint64_t fullSize;
        std::optional<uint64_t> disagreeing;
    } const cases[] = {
        {"fresh download", {100, 0, 133, 233, 100, 100}, 100, 0, 100, {}},
        {"fresh, 108 counts only the data", {100, 0, 133, 100, {}, {}}, 100, 0, 100, {}},
        // Both servers: fork, 207 and 108 count what is still to come.
        {"resume, everything counts the rest", {60, 40, 133, 193, 60, 100}, 60, 40, 100, {}},
        {"resume, 207 names the whole file", {60, 40, 133, 193, 100, 100}, 60, 40, 100, {}},
        // mobius: the fork names the whole file, 108 and 207 the rest, the rest is sent.
        {"resume, the fork names the whole file", {100, 40, 133, 193, 60, 100}, 60, 40, 100, {}},
        {"resume of a whole copy", {100, 100, 133, 133, 0, 100}, 0, 100, 100, {}},
        {"resume, 108 too small to trust", {60, 40, 133, 50, {}, {}}, 60, 40, 100, {}},
        {"resume, no 108 nor 207", {60, 40, 133, 0, {}, {}}, 60, 40, 100, {}},
        // A fork that ends short of what the server gave elsewhere is not the whole file.
        {"fork shorter than 207", {90, 0, 133, 223, 100, {}}, 90, 0, 90, 100},
        {"fork shorter than the listing", {90, 0, 133, 223, {}, 100}, 90, 0, 90, 100},
        {"resume ending short of the listing", {50, 40, 133, 183, 50, 100}, 50, 40, 90, 100},
        {"resume ending past the listing", {60, 50, 133, 193, 60, 100}, 60, 50, 110, 100},
    };
    for (const Case& c : cases) {
        const DownloadPlan plan = DownloadPlan::For(c.facts);
        EXPECT_EQ(plan.toRead, c.toRead) << c.what;
        EXPECT_EQ(plan.writeAt, c.writeAt) << c.what;
        EXPECT_EQ(plan.fullSize, c.fullSize) << c.what;
        EXPECT_EQ(plan.disagreeing, c.disagreeing) << c.what;
    }
}

TEST(DownloadPlanTest, AFolderItemWhoseForkNamesTheWholeFileIsReadWholeFromTheStart)
{
    // mobius: the item's object size counts the rest, its fork and its data are the whole file.
    DownloadPlan::Facts facts{100, 40, 133, 193, {}, {}};
    facts.folderItem = true;
    DownloadPlan plan = DownloadPlan::For(facts);
    EXPECT_EQ(plan.toRead, 100u);
    EXPECT_EQ(plan.writeAt, 0u);
    EXPECT_EQ(plan.fullSize, 100u);
    EXPECT_TRUE(plan.fromStart);
    // A whole partial copy is sent whole again too.
    facts = {100, 100, 133, 133, {}, {}};
    facts.folderItem = true;
    plan = DownloadPlan::For(facts);
    EXPECT_EQ(plan.toRead, 100u);
    EXPECT_TRUE(plan.fromStart);
    // A count that agrees with the fork is the rest, at the offset, as for a single file.
    facts = {60, 40, 133, 193, {}, {}};
    facts.folderItem = true;
    plan = DownloadPlan::For(facts);
    EXPECT_EQ(plan.toRead, 60u);
    EXPECT_EQ(plan.writeAt, 40u);
    EXPECT_FALSE(plan.fromStart);
}

TEST(DownloadPlanTest, SizesThatCountAResourceForkAgreeWithAShorterDataFork)
{
    DownloadPlan::Facts facts{100, 0, 133, 0, 150, 150};
    EXPECT_EQ(DownloadPlan::For(facts).disagreeing, 150u) << "no fork after the data";
    facts.moreForks = true;
    EXPECT_EQ(DownloadPlan::For(facts).disagreeing, std::nullopt);
    facts.listedSize = 90;
    EXPECT_EQ(DownloadPlan::For(facts).disagreeing, 90u) << "smaller than the data, even so";
}
