#include "store/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Conversion index of a menu label, as callers derive it from the "encoding" setting.
int32_t IndexOf(const char* label)
{
    return TextUtils::EncodingValueForLabel(label) - 1;
}

struct KnownText {
    const char* label;
    std::string wire;
    std::string utf8;
};

TEST(TextUtilsTest, KnownTextsConvertBothWays)
{
    const KnownText cases[] = {
        // あ日本
        {"Shift-JIS", "\x82\xa0\x93\xfa\x96\x7b", "\xe3\x81\x82\xe6\x97\xa5\xe6\x9c\xac"},
        {"EUC", "\xa4\xa2\xc6\xfc", "\xe3\x81\x82\xe6\x97\xa5"},
        {"JIS", "a\x1b$B$\"\x1b(Bb", "a\xe3\x81\x82" "b"},
        // Ä é • €
        {"MacRoman", "\x80\x8e\xa5\xdb", "\xc3\x84\xc3\xa9\xe2\x80\xa2\xe2\x82\xac"},
        // 가한
        {"EUC-kr", "\xb0\xa1\xc7\xd1", "\xea\xb0\x80\xed\x95\x9c"},
        // При
        {"KOI8-R", "\xf0\xd2\xc9", "\xd0\x9f\xd1\x80\xd0\xb8"},
        {"ISO-8859-1", "caf\xe9", "caf\xc3\xa9"},
    };
    for (const KnownText& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.wire;
        EXPECT_EQ(TextUtils::ConvertToUTF8(text, IndexOf(c.label)), 0);
        EXPECT_EQ(text, c.utf8);
        EXPECT_EQ(TextUtils::ConvertFromUTF8(text, IndexOf(c.label)), 0);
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
        {0, "a\xe3\x81\x82" "b", "a\x1a" "b"},
        // An emoji in ISO-2022-JP: back to ASCII before the substitute, then shift in again.
        {13, "\xe3\x81\x82\xf0\x9f\x98\x80\xe3\x81\x82",
         "\x1b$B$\"\x1b(B\x1a\x1b$B$\"\x1b(B"},
        // A two-byte encoding gets a whole code unit.
        {15, "a\xf0\x9f\x98\x80", "\0a\0\x1a"s},
        // Broken UTF-8: each stray byte is one substitute.
        {0, "a\xff\xfe" "b", "a\x1a\x1a" "b"},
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
        {11, "a\x80" "b", "a\x1a" "b"},              // no such Shift_JIS byte
        {11, "a\x82", "a\x1a"},                      // cut inside a character
        {12, "\xa4\xa2\xa4", "\xe3\x81\x82\x1a"},    // EUC-JP cut short
        {20, "\xff\xff" "a", "\x1a\x1a" "a"},
        {15, "\xd8\x00\0a"s, "\x1a" "a"},            // lone surrogate: one unit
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

}  // namespace
