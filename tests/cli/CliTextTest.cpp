// Text between the wire and the terminal.

#include "cli/CliText.h"
#include "store/TextUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(CliTextTest, ConvertsEncodingAndLineBreaksBothWays)
{
    const CliText shiftJis(TextUtils::EncodingValueForLabel("Shift-JIS"));
    // 日本 in Shift_JIS is 93 FA 96 7B.
    EXPECT_EQ(shiftJis.Wire("日本\nok"), "\x93\xFA\x96\x7B\rok");
    EXPECT_EQ(shiftJis.Shown("\x93\xFA\x96\x7B\r\nok"), "日本\nok");

    const CliText utf8(0);
    EXPECT_EQ(utf8.Wire("a\nb"), "a\rb");
    EXPECT_EQ(utf8.Shown("a\rb"), "a\nb");
}

TEST(CliTextTest, ServerTextCannotDriveTheTerminal)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain text, 日本\tand\nlines", "plain text, 日本\tand\nlines"},
        {"\x1b]0;title\x07", "^[]0;title^G"},
        {"red \x1b[31mtext", "red ^[[31mtext"},
        {"del\x7f", "del^?"},
        {"csi \xc2\x9b"
         "2J",
         "csi ?2J"},
        {"\xc2\xa0non-breaking space stays", "\xc2\xa0non-breaking space stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(CliText::ForTerminal(c.in), c.out) << c.in;
}

}  // namespace
