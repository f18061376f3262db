// The progress bar on a terminal: its fill and its figures come from the same bytes, the rate
// and the time left from the advances of the last seconds, and the line fits the terminal.

#include "cli/CliProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace std::chrono_literals;

namespace {

int Filled(const std::string& line)
{
    return int(std::count(line.begin(), line.begin() + CliProgress::kBarWidth + 2, '#'));
}

TEST(CliProgressTest, TheBarAndItsTextAgree)
{
    struct Case {
        uint64_t done, total;
        double rate;
        std::string text;  // what follows the bar
        int filled;
    };
    const Case cases[] = {
        {0, 1000, 0, "0% 0 B of 1000 B  f", 0},
        {512, 1024, 256, "50% 512 B of 1.0 KB, 256 B/s, 0:02 left  f", 15},
        {17 * 1024 + 400, 40 * 1024, 1024 * 1024, "43% 17.3 KB of 40.0 KB, 1.0 MB/s, 0:01 left  f",
         13},
        // 99.9% is not shown as done, in the bar or the figures.
        {999, 1000, 1, "99% 999 B of 1000 B, 1 B/s, 0:01 left  f", 29},
        {1000, 1000, 50, "100% 1000 B of 1000 B, 50 B/s  f", 30},
        // More than the total (a server that sends too much) is shown as the total.
        {1200, 1000, 0, "100% 1000 B of 1000 B  f", 30},
        {uint64_t(3) << 30, uint64_t(6) << 30, 1 << 20,
         "50% 3.0 GB of 6.0 GB, 1.0 MB/s, 51:12 left  f", 15},
        {1, uint64_t(6) << 30, 1 << 20, "0% 1 B of 6.0 GB, 1.0 MB/s, 1:42:24 left  f", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string line = CliProgress::BarLine(c.done, c.total, c.rate, "f", 200);
        EXPECT_EQ(line.substr(CliProgress::kBarWidth + 3), c.text);
        EXPECT_EQ(Filled(line), c.filled);
        // The percentage and the fill are the same fraction, each rounded down.
        const int percent = std::stoi(c.text);
        const int fromPercent = percent * CliProgress::kBarWidth / 100;
        EXPECT_GE(Filled(line), fromPercent);
        EXPECT_LE(Filled(line), fromPercent + 1);
    }
}

TEST(CliProgressTest, TheLineFitsTheTerminalAndANameIsCutByCharacters)
{
    const std::string name = "M\xC3\xBCsik-" + std::string(100, 'x');
    for (size_t width : {40u, 80u, 63u}) {
        const std::string line = CliProgress::BarLine(10, 100, 5, name, width);
        size_t characters = 0;
        for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_EQ(characters, width - 1) << line;
    }
    // The two bytes of a character are never split: the line's 54th character is the "ü".
    EXPECT_TRUE(CliProgress::BarLine(10, 100, 0, name, 55).ends_with("M\xC3\xBC"));
    EXPECT_TRUE(CliProgress::BarLine(10, 100, 0, name, 54).ends_with("  M"));
}

TEST(CliProgressTest, ATerminalSeesTheRateOfTheLastSecondsAndTheTimeLeft)
{
    std::ostringstream out;
    CliProgress progress(out, true, "song.mp3", 100);
    const auto start = CliProgress::Clock::time_point{} + 1h;
    progress.Status("Connecting...");
    EXPECT_NE(out.str().find("Connecting...  song.mp3"), std::string::npos) << out.str();
    // 100 KB a second for 10 s, then 10 KB a second: the rate follows within its window.
    uint64_t done = 0;
    for (int s = 0; s <= 10; ++s)
        progress.Advance(done = s * 100 * 1024, 4000 * 1024, start + s * 1s);
    EXPECT_NE(out.str().rfind("100.0 KB/s, 0:30 left"), std::string::npos) << out.str();
    // The job's own progress text is not drawn over the bar's figures.
    progress.Status("25% 100KB");
    EXPECT_EQ(out.str().find("25% 100KB"), std::string::npos);
    for (int s = 11; s <= 20; ++s) progress.Advance(done += 10 * 1024, 4000 * 1024, start + s * 1s);
    const std::string last = out.str().substr(out.str().rfind('\r'));
    EXPECT_NE(last.find(", 10.0 KB/s, "), std::string::npos) << last;
    progress.Finish();
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(CliProgressTest, ALogGetsALineAtEachTenthAndTheLastOne)
{
    std::ostringstream out;
    CliProgress progress(out, false, "f", 80);
    for (int i = 0; i <= 20; ++i) {
        progress.Advance(uint64_t(i) * 50, 1000);
        progress.Status(std::to_string(i * 5) + "% 1KB");
    }
    progress.Finish();
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
