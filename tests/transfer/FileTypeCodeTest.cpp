#include "transfer/FileTypeCode.h"

#include "TempDir.h"
#include "kit/FourCC.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/xattr.h>

using hl::FileTypeCode;
using test::TempDir;

namespace {

std::string Code(uint32_t code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

}  // namespace

TEST(FileTypeCodeTest, ExtensionsInAnyCase)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"Photo.GIF", "GIFf"}, {"notes.TXT", "TEXT"},   {"page.html", "TEXT"},
        {"page.htm", "TEXT"},  {"main.cpp", "TEXT"},    {"x.h", "TEXT"},
        {"x.c", "TEXT"},       {"run.pl", "TEXT"},      {"movie.mpeg", "MPEG"},
        {"movie.mpg", "MPEG"}, {"archive.tar", "BINA"}, {"trailing.", "BINA"},
        {"a.zip", "ZIP "},     {"a.tar.gz", "ZIP "},    {"clip.MOV", "MooV"},
        {"pic.bmp", "BMP "},   {"pic.png", "PNGf"},     {"song.mp3", "MP3 "},
        {"sound.wav", "WAVE"}, {"old.pict", "PICT"},    {".profile", "BINA"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(FileTypeCode::ForName(c.name).has_value()) << c.name;
        EXPECT_EQ(Code(*FileTypeCode::ForName(c.name)), c.code) << c.name;
    }
    EXPECT_FALSE(FileTypeCode::ForName("README").has_value());
}

TEST(FileTypeCodeTest, MimeTypes)
{
    struct Case {
        const char* mime;
        const char* code;
    };
    const Case cases[] = {
        {"text/plain", "TEXT"},
        {"text/x-c++src", "TEXT"},
        {"Text/HTML; charset=utf-8", "TEXT"},
        {"audio/x-mpeg", "MP3 "},
        {"audio/mpeg", "MP3 "},
        {"audio/x-wav", "BINA"},
        {"application/octet-stream", "BINA"},
        {"textual/thing", "BINA"},
        {"", "BINA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code(FileTypeCode::ForMimeType(c.mime)), c.code) << c.mime;
}

TEST(FileTypeCodeTest, NameWithoutExtensionUsesTheAttributeFirst)
{
    TempDir dir;
    struct Case {
        const char* mime;
        const char* code;
    };
    // The content alone would read as text; the attribute wins.
    const Case cases[] = {{"text/plain", "TEXT"}, {"audio/x-mpeg", "MP3 "}, {"image/gif", "BINA"}};
    for (const Case& c : cases) {
        const auto file = dir / "README";
        test::WriteFile(file, "Read me first.\nThen the rest.\n");
        if (setxattr(file.c_str(), FileTypeCode::kMimeAttribute, c.mime, std::strlen(c.mime), 0) !=
            0) {
            GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
        }
        EXPECT_EQ(FileTypeCode::MimeTypeOf(file), c.mime);
        EXPECT_EQ(Code(FileTypeCode::ForFile(file)), c.code) << c.mime;
    }
}

TEST(FileTypeCodeTest, NameWithoutExtensionOrAttributeIsGuessedFromContent)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        const char* code;
    };
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
    // An MPEG-1 layer III frame header after an ID3v2 tag.
    std::string mp3 = std::string("ID3\x03\0\0\0\0\0\0", 10) + std::string("\xFF\xFB\x90\x64", 4);
    mp3 += std::string(2000, '\0');
    const Case cases[] = {
        {"README", "Plain words in a plain file.\nA second line.\n", "TEXT"},
        {"picture", png, "BINA"},
        {"song", mp3, "MP3 "},
        {"empty", "", "BINA"},
    };
    for (const Case& c : cases) {
        const auto file = dir / c.name;
        test::WriteFile(file, c.content);
        EXPECT_EQ(Code(FileTypeCode::ForFile(file)), c.code)
            << c.name << " read as " << FileTypeCode::MimeTypeOf(file);
    }
    // A name with an extension never looks at the content.
    const auto named = dir / "words.bin";
    test::WriteFile(named, "Plain words.\n");
    EXPECT_EQ(Code(FileTypeCode::ForFile(named)), "BINA");
}
