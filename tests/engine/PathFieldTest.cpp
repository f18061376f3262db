#include "HexBytes.h"
#include "engine/PathField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hl;

TEST(PathField, EncodingExamples)
{
    struct Case {
        const char* path;
        bool folderOnly;
        std::vector<std::string> levels;
    } const cases[] = {
        {"a\\b\\c", false, {"a", "b", "c"}},
        {"a\\b\\c", true, {"a", "b"}},
        {"\\a\\\\b\\", false, {"a", "b"}},
        {"\\a\\\\b\\", true, {"a", "b"}},  // nothing after the last separator to leave out
        {"c", true, {}},
        {"c", false, {"c"}},
        {"\\", false, {}},
        {"", false, {}},
        {"", true, {}},
        {"a/b", false, {"a/b"}},  // a slash is part of a file name
    };
    for (const Case& c : cases) {
        const auto field = path_to_hldir(c.path, c.folderOnly);
        ASSERT_TRUE(field.has_value()) << c.path;
        ASSERT_GE(field->size(), 6u);
        EXPECT_EQ((*field)[0], 0x00);
        EXPECT_EQ((*field)[1], 0xCA) << "id 202";
        const size_t length = size_t((*field)[2]) << 8 | (*field)[3];
        EXPECT_EQ(length, field->size() - 4) << c.path;
        const auto levels = DecodePathData(std::span<const uint8_t>(*field).subspan(4));
        ASSERT_TRUE(levels.has_value()) << c.path;
        EXPECT_EQ(*levels, c.levels) << c.path << (c.folderOnly ? " folder-only" : "");
    }
}

TEST(PathField, ExactBytes)
{
    EXPECT_EQ(*path_to_hldir("a\\bc", false), Hex("00CA 000B 0002  0000 01 61  0000 02 6263"));
    EXPECT_EQ(*path_to_hldir("c", true), Hex("00CA 0002 0000"));
    EXPECT_EQ(*path_to_hldir("x", false, FIELD_MOVE_DEST_PATH), Hex("00D4 0006 0001 0000 01 78"));
    // News paths split at "/" only and carry id 325.
    EXPECT_EQ(*news_path_to_hldir("/B\\x//y/"),
              Cat({Hex("0145 000C 0002 0000 03"), Ascii("B\\x"), Hex("0000 01"), Ascii("y")}));
    // Names go out as given, without conversion.
    EXPECT_EQ(*path_to_hldir("\xe9", false), Hex("00CA 0006 0001 0000 01 E9"));
}

TEST(PathField, LongLevelsAreRefused)
{
    CodecError error = CodecError::None;
    const std::string max(255, 'm');
    const auto ok = path_to_hldir("a\\" + max, false, FIELD_FILE_PATH, &error);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->size(), 4u + 2 + 4 + 3 + 255);
    EXPECT_EQ((*ok)[4 + 2 + 4 + 2], 0xFF);

    EXPECT_FALSE(path_to_hldir("a\\" + std::string(256, 'm'), false, FIELD_FILE_PATH, &error));
    EXPECT_EQ(error, CodecError::PathComponentTooLong);
    // Left out by folder-only, a long last level does no harm.
    EXPECT_TRUE(path_to_hldir("a\\" + std::string(256, 'm'), true).has_value());
    EXPECT_FALSE(news_path_to_hldir(std::string(300, 'n'), false, &error));

    // Many legal levels can still overflow the field's 16-bit length.
    std::string huge;
    for (int i = 0; i < 300; ++i) huge += max + "\\";
    EXPECT_FALSE(path_to_hldir(huge, false, FIELD_FILE_PATH, &error));
    EXPECT_EQ(error, CodecError::FieldTooLong);
}

TEST(PathField, DecodeRefusesDamage)
{
    EXPECT_FALSE(DecodePathData(Hex("00")).has_value());
    EXPECT_FALSE(DecodePathData(Hex("0002 0000 01 61")).has_value()) << "count says two";
    EXPECT_FALSE(DecodePathData(Hex("0001 0000 05 6162")).has_value()) << "level runs past";
    EXPECT_FALSE(DecodePathData(Hex("0001 0000")).has_value()) << "level header cut";
    EXPECT_EQ(DecodePathData(Hex("0000"))->size(), 0u);
}

TEST(PathField, Basename)
{
    struct Case {
        const char* path;
        const char* base;
    } const cases[] = {
        {"a\\b\\c", "c"},   {"file", "file"}, {"a\\", ""},
        {"\\top", "\\top"},  // a backslash in the first place is not looked at
        {"\\", "\\"},       {"", ""},         {"a\\\\b", "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(dirchar_basename(c.path), c.base) << c.path;
}

TEST(PathField, SplitDropsEmptyLevels)
{
    EXPECT_EQ(SplitPath("\\\\a\\\\b\\", '\\'), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_TRUE(SplitPath("///", '/').empty());
}

TEST(PathField, ShownPathsUseSlashes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "/"},
        {"\\", "/"},
        {"Uploads", "/Uploads"},
        {"Uploads\\", "/Uploads"},
        {"Uploads\\Music\\song.mp3", "/Uploads/Music/song.mp3"},
        {"\\a\\\\b\\", "/a/b"},
        {"AC/DC\\x", "/AC/DC/x"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(hl::ShownFilePath(path), shown) << path;
}
