// The partial file of a folder download is placed where the data goes on: a longer one is cut
// back (what lies past the offset arrives again), a shorter one refused (bytes would be
// missing), a missing one made.
#include "TempDir.h"
#include "transfer/LocalFolderTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using hl::LocalFolderTree;

namespace {

TEST(LocalFolderTreeTest, APartialFileIsPlacedAtTheOffset)
{
    struct Case {
        const char* what;
        std::optional<std::string> held;  // the partial file before; none: missing
        uint64_t offset;
        bool placed;
        std::string after;  // the partial file once "XY" is written at the offset
    };
    const Case cases[] = {
        {"missing", std::nullopt, 0, true, "XY"},
        {"as long as the offset", "abcd", 4, true, "abcdXY"},
        {"a stale tail longer than the new data", "abcdefghij", 3, true, "abcXY"},
        {"shorter than the offset", "ab", 4, false, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        LocalFolderTree tree(dir.Path());
        ASSERT_TRUE(tree.IsOpen());
        const fs::path partial = dir / (std::string("a.txt") + LocalFolderTree::kPartialSuffix);
        if (c.held) test::WriteFile(partial, *c.held);

        const int fd = tree.OpenPartial({"a.txt"}, c.offset);
        EXPECT_EQ(fd >= 0, c.placed);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, "XY", 2), 2);
            close(fd);
        }
        EXPECT_EQ(test::ReadFile(partial), c.after);
    }
}

}  // namespace
