// Text between the wire and the terminal.

#include "cli/CliPath.h"
#include "cli/CliText.h"
#include "store/TextUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        // The 8-bit controls as single bytes, as a server in another encoding sends them.
        {"csi \x9b"
         "2J",
         "csi ?2J"},
        {"\x80\x9f\x85", "???"},
        {"Mac Roman caf\x8e stays 8-bit-free", "Mac Roman caf? stays 8-bit-free"},
        // A lead byte whose sequence is cut short does not swallow the control after it.
        {"\xc3\x9b"
         "ok \xe2\x9b",
         "\xc3\x9b"
         "ok \xe2?"},
        // Bytes of a sequence that is whole pass, even where they lie in 0x80..0x9F.
        {"\xe2\x80\x9b \xf0\x9f\x98\x80", "\xe2\x80\x9b \xf0\x9f\x98\x80"},
        // Latin-1 letters above the controls stay as they are.
        {"K\xe4se", "K\xe4se"},
    };
    for (const Case& c : cases) EXPECT_EQ(CliText::ForTerminal(c.in), c.out) << c.in;
}

}  // namespace

namespace {

TEST(CliPathTest, TypedPathsBecomeTheEnginesPaths)
{
    EXPECT_EQ(CliPath::Levels("/Uploads//Music/"), (std::vector<std::string>{"Uploads", "Music"}));
    EXPECT_TRUE(CliPath::Levels("/").empty());

    const CliText shiftJis(TextUtils::EncodingValueForLabel("Shift-JIS"));
    EXPECT_EQ(CliPath::ToRemote("Uploads/日本", shiftJis), "Uploads\\\x93\xFA\x96\x7B");
    EXPECT_EQ(CliPath::ToRemote("/", shiftJis), "");
    // 表 is 95 5C in Shift_JIS: its second byte is the separator, so the name cannot be sent
    // without becoming two levels.
    EXPECT_TRUE(CliPath::IsSendable("Uploads/日本", shiftJis));
    EXPECT_FALSE(CliPath::IsSendable("Uploads/表", shiftJis));
    EXPECT_TRUE(CliPath::IsSendable("Uploads/表", CliText(0)));
}

}  // namespace
