// Whole files of a folder download are synced and named off the receiving thread: every file
// handed takes its name, through a queue smaller than the files, and one that cannot be named
// keeps its partial name and is told without holding up the others.
#include "TempDir.h"
#include "transfer/FileFinisher.h"
#include "transfer/LocalFolderTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using hl::FileFinisher;
using hl::LocalFolderTree;

namespace {

// Writes `data` into the partial file of these levels and leaves it open, as a download does.
int Written(LocalFolderTree& tree, const std::vector<std::string>& levels, const std::string& data)
{
    const int fd = tree.OpenPartial(levels, 0);
    if (fd >= 0 && write(fd, data.data(), data.size()) != ssize_t(data.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(FileFinisherTest, EveryFileHandedTakesItsNameBeforeTheFinisherGoes)
{
    test::TempDir dir;
    LocalFolderTree tree(dir.Path());
    ASSERT_TRUE(tree.MakeFolder({"sub"}));
    constexpr int kFiles = 40;
    {
        FileFinisher finisher(tree, 3);
        for (int i = 0; i < kFiles; ++i) {
            const std::vector<std::string> levels{"sub", "f" + std::to_string(i)};
            const int fd = Written(tree, levels, test::Pattern(100 + size_t(i), unsigned(i)));
            ASSERT_GE(fd, 0);
            finisher.Hand(fd, levels);
        }
        // No Drain: going away finishes the queue too.
    }
    for (int i = 0; i < kFiles; ++i) {
        const fs::path file = dir / "sub" / ("f" + std::to_string(i));
        EXPECT_EQ(test::ReadFile(file), test::Pattern(100 + size_t(i), unsigned(i))) << file;
    }
    for (const auto& entry : fs::directory_iterator(dir / "sub")) {
        EXPECT_NE(entry.path().extension(), LocalFolderTree::kPartialSuffix) << entry.path();
    }
}

TEST(FileFinisherTest, AFileThatCannotBeNamedKeepsItsPartialNameAndIsTold)
{
    test::TempDir dir;
    LocalFolderTree tree(dir.Path());
    // A folder that is not empty where the second file's name would go: the rename fails.
    fs::create_directories(dir / "b" / "inside");
    FileFinisher finisher(tree);
    for (const char* name : {"a", "b", "c"}) {
        const int fd = Written(tree, {name}, name);
        ASSERT_GE(fd, 0);
        finisher.Hand(fd, {name});
    }
    finisher.Drain();
    EXPECT_FALSE(finisher.Waiting({"b"}));
    const auto failure = finisher.FirstFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->levels, std::vector<std::string>{"b"});
    EXPECT_NE(failure->error, 0);
    EXPECT_EQ(test::ReadFile(dir / "a"), "a");
    EXPECT_EQ(test::ReadFile(dir / "c"), "c");
    EXPECT_EQ(test::ReadFile(dir / (std::string("b") + LocalFolderTree::kPartialSuffix)), "b");
    EXPECT_TRUE(fs::is_directory(dir / "b" / "inside"));
}

}  // namespace
