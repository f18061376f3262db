// Whole-file writes: a crash leaves the old file or the new one, and a symbolic link (a
// settings file kept in a dotfiles folder) stays a link to the file that was replaced.
#include "kit/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-atomic-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "dotfiles");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static mode_t Mode(const fs::path& path)
    {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }

    fs::path m_dir;
};

TEST_F(AtomicFileTest, APlainFileIsReplacedWholeWithItsMode)
{
    const fs::path file = m_dir / "Prefs";
    ASSERT_TRUE(kit::WriteFileAtomically(file, "one", 0600));
    ASSERT_TRUE(kit::WriteFileAtomically(file, "two", 0600));
    EXPECT_EQ(Read(file), "two");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2)
        << "the file and the dotfiles folder, no temporary left";
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStaysALink)
{
    struct Case {
        const char* what;
        fs::path linkTarget;  // as the link holds it
    };
    const Case cases[] = {
        {"relative", fs::path("dotfiles") / "Prefs"},
        {"absolute", m_dir / "dotfiles" / "Prefs"},
    };
    for (const Case& c : cases) {
        const fs::path target = m_dir / "dotfiles" / "Prefs";
        const fs::path link = m_dir / "Prefs";
        fs::remove(link);
        ASSERT_TRUE(kit::WriteFileAtomically(target, "old", 0600));
        fs::create_symlink(c.linkTarget, link);

        ASSERT_TRUE(kit::WriteFileAtomically(link, "new", 0600)) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget) << c.what;
        EXPECT_EQ(Read(target), "new") << c.what;
        EXPECT_EQ(Mode(target), 0600u) << c.what;
    }
}

TEST_F(AtomicFileTest, AChainOfLinksEndsAtTheFileAndADanglingLinkCreatesIt)
{
    const fs::path target = m_dir / "dotfiles" / "Prefs";
    fs::create_symlink(target, m_dir / "second");
    fs::create_symlink(m_dir / "second", m_dir / "first");

    // Nothing at the end yet: the write creates the file the links name.
    ASSERT_TRUE(kit::WriteFileAtomically(m_dir / "first", "made", 0600));
    EXPECT_TRUE(fs::is_symlink(m_dir / "first"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
    EXPECT_EQ(Read(target), "made");
}

}  // namespace
