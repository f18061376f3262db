#include "transfer/TransferProgress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using hl::TransferProgress;

TEST(TransferProgressTest, TextsOfPercentAndSpeed)
{
    struct Case {
        uint32_t done, total;
        uint64_t elapsed;
        const char* text;
    };
    const Case cases[] = {
        {2048, 4096, 1, "50% 2KB"},       {512, 4096, 1, "12% 512Bytes"},
        {512, 4096, 0, "12% 512Bytes"},  // under a second counts as one
        {1023, 4096, 1, "24% 1023Bytes"}, {1024, 4096, 1, "25% 1KB"},
        {4096, 4096, 2, "100% 2KB"},      {0, 4096, 1, "0% 0Bytes"},
        {0, 0, 1, "0% 0Bytes"},           {17 * 1024 * 42, 17 * 1024 * 100, 42, "42% 17KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransferProgress::Text(c.done, c.total, c.elapsed), c.text)
            << c.done << " of " << c.total << " in " << c.elapsed;
    }
}

TEST(TransferProgressTest, PercentNeverWrapsForLargeSizes)
{
    // done * 100 leaves 32 bits above 42,949,672 bytes.
    const uint32_t total = 100000000;
    uint32_t last = 0;
    for (uint32_t done = 0; done <= total; done += 250000) {
        const uint32_t percent = TransferProgress::Percent(done, total);
        EXPECT_GE(percent, last) << done;
        EXPECT_EQ(percent, uint32_t(uint64_t(done) * 100 / total)) << done;
        last = percent;
    }
    EXPECT_EQ(TransferProgress::Percent(total, total), 100u);
    EXPECT_EQ(TransferProgress::Percent(99999999, total), 99u);

    const uint32_t max = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(TransferProgress::Percent(max, max), 100u);
    EXPECT_EQ(TransferProgress::Percent(max / 2, max), 49u);
    EXPECT_EQ(TransferProgress::Text(max, max, 1), "100% 4194303KB");
}
