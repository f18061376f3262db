#include "store/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct KnownText {
    const char* label;
    int32_t stored;  // the "encoding" value that settings files hold for this label
    std::string wire;
    std::string utf8;
};

// Every converting entry of the menu, with bytes taken from the published code charts rather
// than from our own tables, so a swapped or mislabelled entry fails here.
TEST(TextUtilsTest, KnownTextsConvertBothWays)
{
    const KnownText cases[] = {
        // Crème brûlée ½¤: ½ and ¤ are where ISO-8859-15 has œ and €.
        {"ISO-8859-1", 1, "\x43\x72\xe8\x6d\x65\x20\x62\x72\xfb\x6c\xe9\x65\x20\xbd\xa4"s,
         "\x43\x72\xc3\xa8\x6d\x65\x20\x62\x72\xc3\xbb\x6c\xc3\xa9\x65\x20\xc2\xbd\xc2\xa4"s},
        {"ISO-8859-2", 2, "\xa3\xf3\x64\xbc"s, "\xc5\x81\xc3\xb3\x64\xc5\xba"s},      // Łódź
        {"ISO-8859-3", 3, "\xe6\x75\x20\xf8\x69"s, "\xc4\x89\x75\x20\xc4\x9d\x69"s},  // ĉu ĝi
        {"ISO-8859-4", 4, "\xf3\xba\x6e\x69\xf1\xb9"s,
         "\xc4\xb7\xc4\x93\x6e\x69\xc5\x86\xc5\xa1"s},                                // ķēniņš
        {"ISO-8859-5", 5, "\xbc\xd8\xe0"s, "\xd0\x9c\xd0\xb8\xd1\x80"s},              // Мир
        {"ISO-8859-6", 6, "\xd3\xe4\xc7\xe5"s, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"s},  // سلام
        {"ISO-8859-7", 7, "\xca\xe1\xeb\xe7\xec\xdd\xf1\xe1"s,
         "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1"s},  // Καλημέρα
        {"ISO-8859-8", 8, "\xf9\xec\xe5\xed"s, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"s},  // שלום
        {"ISO-8859-9", 9, "\x61\xf0\xfd\xfe"s, "\x61\xc4\x9f\xc4\xb1\xc5\x9f"s},      // ağış
        {"ISO-8859-10", 10, "\xaf\x20\xbb"s, "\xc5\x8a\x20\xc5\xa7"s},                // Ŋ ŧ
        {"MacRoman", 11, "\x80\x20\x8e\x20\xa5\x20\xdb"s,
         "\xc3\x84\x20\xc3\xa9\x20\xe2\x80\xa2\x20\xe2\x82\xac"s},  // Ä é • €
        {"Shift-JIS", 12, "\x93\xfa\x96\x7b\x8c\xea"s,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"s},  // 日本語
        {"EUC", 13, "\xc6\xfc\xcb\xdc\xb8\xec"s,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"s},  // 日本語
        {"JIS", 14, "\x61\x1b\x24\x42\x46\x7c\x4b\x5c\x1b\x28\x42\x62"s,
         "\x61\xe6\x97\xa5\xe6\x9c\xac\x62"s},                             // a日本b
        {"EUC-kr", 21, "\xc7\xd1\xb1\xb9"s, "\xed\x95\x9c\xea\xb5\xad"s},  // 한국
        {"KOI8-R", 17, "\xf0\xd2\xc9\xd7\xc5\xd4"s,
         "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"s},  // Привет
        // Where KOI8-R and its Ukrainian neighbour part: box drawing here, і є ґ there.
        {"KOI8-R", 17, "\xa6\xa4\xad"s, "\xe2\x95\x95\xe2\x95\x93\xe2\x95\x9c"s},  // ╕╓╜
    };
    for (const KnownText& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TextUtils::EncodingValueForLabel(c.label), c.stored);
        std::string text = c.wire;
        EXPECT_EQ(TextUtils::ConvertToUTF8(text, c.stored - 1), 0);
        EXPECT_EQ(text, c.utf8);
        EXPECT_EQ(TextUtils::ConvertFromUTF8(text, c.stored - 1), 0);
        EXPECT_EQ(text, c.wire);
    }
}

TEST(TextUtilsTest, EveryConversionIndexIsKnownToIconv)
{
    for (int32_t index = 0; TextUtils::CharsetName(index) != nullptr; ++index) {
        SCOPED_TRACE(TextUtils::CharsetName(index));
        std::string text = "Hello";
        ASSERT_EQ(TextUtils::ConvertFromUTF8(text, index), 0);
        ASSERT_EQ(TextUtils::ConvertToUTF8(text, index), 0);
        EXPECT_EQ(text, "Hello");
    }
    EXPECT_EQ(TextUtils::CharsetName(27), std::string("CP1250"));
    EXPECT_EQ(TextUtils::CharsetName(28), nullptr);
}

TEST(TextUtilsTest, UnmappableCharactersBecomeSubstitute)
{
    struct Case {
        int32_t index;
        std::string utf8;
        std::string wire;
    } cases[] = {
        // Japanese to ISO-8859-1: the whole three-byte character becomes one byte.
        {0,
         "a\xe3\x81\x82"
         "b",
         "a\x1a"
         "b"},
        // An emoji in ISO-2022-JP: back to ASCII before the substitute, then shift in again.
        {13, "\xe3\x81\x82\xf0\x9f\x98\x80\xe3\x81\x82", "\x1b$B$\"\x1b(B\x1a\x1b$B$\"\x1b(B"},
        // A two-byte encoding gets a whole code unit.
        {15, "a\xf0\x9f\x98\x80", "\0a\0\x1a"s},
        // Broken UTF-8: each stray byte is one substitute.
        {0,
         "a\xff\xfe"
         "b",
         "a\x1a\x1a"
         "b"},
        {11, "\xe3\x81", "\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::string text = c.utf8;
        EXPECT_EQ(TextUtils::ConvertFromUTF8(text, c.index), 0);
        EXPECT_EQ(text, c.wire);
    }
}

TEST(TextUtilsTest, BrokenWireTextBecomesSubstitute)
{
    struct Case {
        int32_t index;
        std::string wire;
        std::string utf8;
    } cases[] = {
        {11,
         "a\x80"
         "b",
         "a\x1a"
         "b"},                                     // no such Shift_JIS byte
        {11, "a\x82", "a\x1a"},                    // cut inside a character
        {12, "\xa4\xa2\xa4", "\xe3\x81\x82\x1a"},  // EUC-JP cut short
        {20,
         "\xff\xff"
         "a",
         "\x1a\x1a"
         "a"},
        {15, "\xd8\x00\0a"s,
         "\x1a"
         "a"},  // lone surrogate: one unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::string text = c.wire;
        EXPECT_EQ(TextUtils::ConvertToUTF8(text, c.index), 0);
        EXPECT_EQ(text, c.utf8);
    }
}

TEST(TextUtilsTest, NulBecomesSpaceOnlyTowardsUtf8)
{
    std::string text = "a\0b"s;
    EXPECT_EQ(TextUtils::ConvertToUTF8(text, 0), 0);
    EXPECT_EQ(text, "a b");

    text = "\0a\0\0\0b"s;
    EXPECT_EQ(TextUtils::ConvertToUTF8(text, 15), 0);
    EXPECT_EQ(text, "a b");

    text = "a\0b"s;
    EXPECT_EQ(TextUtils::ConvertFromUTF8(text, 0), 0);
    EXPECT_EQ(text, "a\0b"s);
}

TEST(TextUtilsTest, NegativeIndexChangesNothing)
{
    const std::string original = "a\xff\0\r\x82"s;
    std::string text = original;
    EXPECT_EQ(TextUtils::ConvertToUTF8(text, -1), 0);
    EXPECT_EQ(text, original);
    EXPECT_EQ(TextUtils::ConvertFromUTF8(text, -1), 0);
    EXPECT_EQ(text, original);
}

TEST(TextUtilsTest, UnknownIndexFailsAndChangesNothing)
{
    for (int32_t index : {28, 1000}) {
        std::string text = "caf\xc3\xa9";
        EXPECT_NE(TextUtils::ConvertToUTF8(text, index), 0);
        EXPECT_EQ(text, "caf\xc3\xa9");
        EXPECT_NE(TextUtils::ConvertFromUTF8(text, index), 0);
        EXPECT_EQ(text, "caf\xc3\xa9");
    }
}

TEST(TextUtilsTest, EmptyTextStaysEmpty)
{
    std::string text;
    EXPECT_EQ(TextUtils::ConvertToUTF8(text, 11), 0);
    EXPECT_EQ(TextUtils::ConvertFromUTF8(text, 13), 0);
    EXPECT_EQ(text, "");
}

TEST(TextUtilsTest, LineEnds)
{
    struct Case {
        std::string in;
        std::string toCR;
        std::string toLF;
    } cases[] = {
        {"a\nb", "a\rb", "a\nb"},
        {"a\n\rb", "a\rb", "a\n\nb"},
        {"a\r\nb", "a\r\rb", "a\nb"},
        {"a\rb", "a\rb", "a\nb"},
        {"\n\n\r\r", "\r\r\r", "\n\n\n\n"},
        {"\r\n\r\n", "\r\r\r", "\n\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        std::string text = c.in;
        TextUtils::ConvertReturnCode(text, 1);
        EXPECT_EQ(text, c.toCR);
        text = c.in;
        TextUtils::ConvertReturnsToLF(text);
        EXPECT_EQ(text, c.toLF);
        text = c.in;
        TextUtils::ConvertReturnCode(text, 0);
        EXPECT_EQ(text, c.in);
    }
}

TEST(TextUtilsTest, EncodingMenuMapsPositionsAndValues)
{
    auto menu = TextUtils::EncodingMenu();
    ASSERT_EQ(menu.size(), 17u);
    EXPECT_STREQ(menu[0].label, "UTF-8");
    EXPECT_STREQ(menu[10].label, "ISO-8859-10");
    for (int position = 0; position < 15; ++position) {
        EXPECT_EQ(TextUtils::EncodingValueAt(position), position);
        EXPECT_EQ(TextUtils::EncodingPositionOf(position), position);
    }
    EXPECT_STREQ(menu[15].label, "EUC-kr");
    EXPECT_EQ(TextUtils::EncodingValueAt(15), 21);
    EXPECT_EQ(TextUtils::EncodingPositionOf(21), 15);
    EXPECT_STREQ(menu[16].label, "KOI8-R");
    EXPECT_EQ(TextUtils::EncodingValueAt(16), 17);
    EXPECT_EQ(TextUtils::EncodingPositionOf(17), 16);

    for (int32_t value : {-1, 15, 16, 18, 22, 1000}) {
        EXPECT_EQ(TextUtils::EncodingPositionOf(value), -1) << value;
    }
    EXPECT_EQ(TextUtils::EncodingValueAt(-1), -1);
    EXPECT_EQ(TextUtils::EncodingValueAt(17), -1);

    EXPECT_EQ(TextUtils::EncodingValueForLabel("Shift-JIS"), 12);
    EXPECT_EQ(TextUtils::EncodingValueForLabel("shift-jis"), 12);
    EXPECT_EQ(TextUtils::EncodingValueForLabel("UTF-8"), 0);
    EXPECT_EQ(TextUtils::EncodingValueForLabel("EUC-KR"), 21);
    EXPECT_EQ(TextUtils::EncodingValueForLabel("Shift"), -1);
    EXPECT_EQ(TextUtils::EncodingValueForLabel(""), -1);
}

TEST(TextUtilsTest, ActionLinesNameTheSenderUnlessTheServerDidSo)
{
    struct Case {
        const char* text;
        const char* lineBreak;
        const char* line;
    };
    const Case cases[] = {
        {"waves", "\n", "\n*** bob waves"},
        {"\r\nwaves", "\r", "\r*** bob waves"},
        {"\r*** bob waves", "\n", "\n*** bob waves"},   // written by the server already
        {"\r *** bob waves", "\n", "\n*** bob waves"},  // and so, after a space
        {"", "\n", "\n*** bob "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextUtils::ActionLine("bob", c.text, c.lineBreak), c.line);
    }
}

}  // namespace
