/*
 * Checks how a name sent by a remote side becomes a local file name that cannot leave its download
 * folder. MakeSafe turns a name into one path component of bounded length, PathIn converts the
 * encoding first and then joins the safe name to the folder, and SplitLocalPath takes a full local
 * path apart again with the remote path as its guide. The cases are pure string and path work, so
 * no file needs to exist.
 */
#include "transfer/DownloadFileName.h"

#include <gtest/gtest.h>

#include <string>

using hl::DownloadFileName;

TEST(DownloadFileNameTest, NamesBecomeOnePlainComponent)
{
    struct Case {
        std::string in, out;
    };
    // Slashes and NUL bytes each become an underscore, so "../../x" gives ".._.._x". Dots are
    // replaced only when the whole name is "." or "..", and an empty name still yields "_". The
    // NUL case passes its length, 3, because a plain literal would end at "a".
    const Case cases[] = {
        {"file.zip", "file.zip"},
        {"../../x", ".._.._x"},
        {"/etc/passwd", "_etc_passwd"},
        {".", "_"},
        {"..", "__"},
        {"", "_"},
        {"...", "..."},
        {".hidden", ".hidden"},
        {std::string("a\0b", 3), "a_b"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadFileName::MakeSafe(c.in), c.out) << c.in;
}

TEST(DownloadFileNameTest, NamesTooLongAreShortenedTheSameWayAndStayApart)
{
    const size_t max = DownloadFileName::kMaxNameBytes;
    // At the bound nothing changes; one byte over, the name is shortened.
    const std::string atLimit = std::string(max - 4, 'a') + ".mp3";
    // max - 4 letters plus the four bytes of ".mp3" make exactly max.
    EXPECT_EQ(DownloadFileName::MakeSafe(atLimit), atLimit);
    const std::string over = "b" + atLimit;
    const std::string shortened = DownloadFileName::MakeSafe(over);
    EXPECT_LE(shortened.size(), max);
    EXPECT_TRUE(shortened.ends_with(".mp3")) << shortened;
    EXPECT_TRUE(shortened.starts_with("baaa")) << shortened;
    EXPECT_EQ(DownloadFileName::MakeSafe(over), shortened) << "the same every time";
    // Names that differ only past the cut, or only in the extension, stay apart.
    const std::string longest(255, 'x');
    std::string neighbour = longest;
    neighbour.back() = 'y';
    // The two names share their first 254 bytes, so a result made from the kept beginning alone
    // would be the same for both and one download could take the other's name.
    EXPECT_NE(DownloadFileName::MakeSafe(longest), DownloadFileName::MakeSafe(neighbour));
    EXPECT_NE(DownloadFileName::MakeSafe(longest + ".a"),
              DownloadFileName::MakeSafe(longest + ".b"));
    // A cut never splits a character, and an "extension" too long to be one is not kept.
    std::string umlauts;
    while (umlauts.size() < 300) umlauts += "\xC3\xA4";
    const std::string cut = DownloadFileName::MakeSafe(umlauts);
    EXPECT_LE(cut.size(), max);
    // The part before '~' is what was kept of the name. Each character here takes two bytes, so an
    // odd length would mean half a character at the end.
    const std::string stem = cut.substr(0, cut.find('~'));
    EXPECT_EQ(stem.size() % 2, 0u) << cut;
    const std::string dotted = "a." + std::string(300, 'e');
    EXPECT_LE(DownloadFileName::MakeSafe(dotted).size(), max);
    // A name that only grows past the bound in its conversion (ISO-8859-1 to UTF-8) too.
    const auto path = DownloadFileName::PathIn("/d", std::string(200, '\xE4'), 1);
    // Each of the 200 bytes becomes two in UTF-8, 400 in all, so the length has to be checked
    // after the conversion.
    EXPECT_LE(path.filename().string().size(), max);
    EXPECT_EQ(path.parent_path(), "/d");
}

TEST(DownloadFileNameTest, PathStaysInsideTheFolderAfterConversion)
{
    const std::filesystem::path folder = "/home/u/Downloads";
    EXPECT_EQ(DownloadFileName::PathIn(folder, "../../x", 0), folder / ".._.._x");
    EXPECT_EQ(DownloadFileName::PathIn(folder, "..", 0).parent_path(), folder);
    // Encoding 1 is ISO-8859-1: the name is converted before it is made safe.
    EXPECT_EQ(DownloadFileName::PathIn(folder, "K\xE4se/1", 1), folder / "K\xC3\xA4se_1");
    // With encoding 0 the byte E4 passes through unchanged, although it is not valid UTF-8 here.
    EXPECT_EQ(DownloadFileName::PathIn(folder, "K\xE4se", 0), folder / "K\xE4se");
}

TEST(DownloadFileNameTest, SplitsTheLocalPathOfFileWindows)
{
    struct Case {
        const char* local;
        const char* remote;
        const char* folder;
        const char* name;
    };
    // The remote name after the last backslash decides the split when the local path ends with it:
    // "a/b" stays whole, and "../../x" leaves "/d/Downloads" as the folder. Where it does not
    // match, as with "other" against "file", the last slash divides the path. A path without a
    // slash gets the folder ".".
    const Case cases[] = {
        {"/d/Downloads/file.zip", "pub\\file.zip", "/d/Downloads", "file.zip"},
        {"/d/Downloads/../../x", "pub\\../../x", "/d/Downloads", "../../x"},
        {"/d/Downloads/a/b", "a/b", "/d/Downloads", "a/b"},
        {"/d/Downloads/..", "pub\\..", "/d/Downloads", ".."},
        {"/d/Downloads/other", "pub\\file", "/d/Downloads", "other"},
        {"/file", "file", "/", "file"},
        {"file", "file", ".", "file"},
    };
    for (const Case& c : cases) {
        // Both outputs are new for each case, so a value left from the previous one cannot satisfy
        // the checks.
        std::filesystem::path folder;
        std::string name;
        DownloadFileName::SplitLocalPath(c.local, c.remote, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.local;
        EXPECT_EQ(name, c.name) << c.local;
    }
}
