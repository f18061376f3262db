/*
 * Checks how a remote file name becomes a local path: MakeSafe reduces it to one path component,
 * PathIn converts its encoding and joins the safe name to the folder, and SplitLocalPath takes a
 * local path apart again with the remote path as its guide.
 */
#include "transfer/DownloadFileName.h"

#include <gtest/gtest.h>

#include <string>

using hl::DownloadFileName;

TEST(DownloadFileNameTest, NamesBecomeOnePlainComponent)
{
    struct Case {
        // Full strings rather than char pointers, since one input holds a NUL byte that would end
        // a C string early.
        std::string in, out;
    };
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

TEST(DownloadFileNameTest, PathStaysInsideTheFolderAfterConversion)
{
    const std::filesystem::path folder = "/home/u/Downloads";
    EXPECT_EQ(DownloadFileName::PathIn(folder, "../../x", 0), folder / ".._.._x");
    EXPECT_EQ(DownloadFileName::PathIn(folder, "..", 0).parent_path(), folder);
    // Encoding 1 is ISO-8859-1: the name is converted before it is made safe.
    EXPECT_EQ(DownloadFileName::PathIn(folder, "K\xE4se/1", 1), folder / "K\xC3\xA4se_1");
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
    // When the local path ends with the part of the remote path after its backslash, that part is
    // the name, so "../../x" comes back whole. "other" does not match "file", so the last
    // component is taken.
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
        std::filesystem::path folder;
        std::string name;
        DownloadFileName::SplitLocalPath(c.local, c.remote, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.local;
        EXPECT_EQ(name, c.name) << c.local;
    }
}
