/*
 * Checks how kit::Paths chooses its folders from environment variables, the user database and
 * user-dirs.dirs, and how EnsureDir makes a nested folder. The PathsTest fixture gives each of its
 * cases a fresh folder under /tmp and deletes it afterwards. Cases point HOME or the XDG variables
 * where they need them through ScopedEnv guards, and call Paths while those guards are alive. The
 * environment belongs to the whole process, so no other thread should read or change it during
 * these cases.
 */
#include "kit/Paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using kit::Paths;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied before setenv or unsetenv runs, as either may invalidate the
        // pointer from getenv. A variable that was not set leaves m_old without a value, so the
        // destructor can tell it from one set to an empty string.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard. The string literals passed in
    // these tests do.
    const char* m_name;
    std::optional<std::string> m_old;
};

class PathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kob-paths-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array, and
        // m_root may only be taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(PathsTest, XdgFoldersWhenSet)
{
    // The temporary path behind c_str() is gone after this statement, which is fine because setenv
    // copies the value.
    ScopedEnv home("HOME", (m_root / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_root / "cfg").c_str());
    ScopedEnv data("XDG_DATA_HOME", (m_root / "data").c_str());
    EXPECT_EQ(Paths::SettingsDir(), m_root / "cfg" / "kobaltrine");
    EXPECT_EQ(Paths::UserDataDir(), m_root / "data" / "kobaltrine");
    EXPECT_EQ(Paths::BookmarkDir(), m_root / "data" / "kobaltrine" / "Bookmarks");
    EXPECT_EQ(Paths::UserIconSet(), m_root / "data" / "kobaltrine" / "UserIcons" / "hotline.rsrc");
}

TEST_F(PathsTest, XdgFoldersFallBackWhenUnsetEmptyOrRelative)
{
    ScopedEnv home("HOME", m_root.c_str());
    // The cast gives the list one element type, since a bare nullptr beside string literals would
    // not deduce. "~/cfg" counts as relative: only a shell expands the tilde.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/cfg", "~/cfg"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        ScopedEnv config("XDG_CONFIG_HOME", value);
        ScopedEnv data("XDG_DATA_HOME", value);
        EXPECT_EQ(Paths::SettingsDir(), m_root / ".config" / "kobaltrine");
        EXPECT_EQ(Paths::UserDataDir(), m_root / ".local" / "share" / "kobaltrine");
        EXPECT_EQ(Paths::DownloadDir(), m_root / "Downloads");
    }
}

TEST_F(PathsTest, HomeFallsBackToUserDatabase)
{
    passwd* entry = getpwuid(getuid());
    // Some accounts, such as an arbitrary user id in a container, have no entry to compare with.
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
        GTEST_SKIP() << "no user database entry";
    }
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv home("HOME", value);
        EXPECT_EQ(Paths::HomeDir(), fs::path(entry->pw_dir));
        EXPECT_EQ(Paths::SettingsDir(), fs::path(entry->pw_dir) / ".config" / "kobaltrine");
    }
}

TEST_F(PathsTest, DownloadDirFromUserDirsFile)
{
    ScopedEnv home("HOME", (m_root / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_root / "cfg").c_str());
    fs::create_directories(m_root / "cfg");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before DownloadDir reads it.
    std::ofstream(m_root / "cfg" / "user-dirs.dirs") << "# written by hand\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n"
                                                        "XDG_MUSIC_DIR=\"/srv/music\"\n";
    EXPECT_EQ(Paths::DownloadDir(), m_root / "home" / "Dl");
}

TEST(PathsParseTest, UserDirsValues)
{
    const fs::path home = "/home/u";
    // The last matching line wins, so $HOME/a followed by $HOME/b gives /home/u/b. The key must
    // match as a whole, and $HOME must end at a slash, so $HOMEDIR is not taken for it. "$HOME/"
    // must give /home/u without the slash, as fs::path compares the two as different.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n", "/home/u/Dl"},
        {"  XDG_DOWNLOAD_DIR = \"/data/in coming\"", "/data/in coming"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "/home/u/My \"Files\""},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/u"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/u/b"},
        {"#XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n", ""},
        {"XDG_DOWNLOAD_DIR=\"Dl\"\n", ""},  // relative: not allowed
        {"XDG_DOWNLOAD_DIR=\"$HOMEDIR/Dl\"\n", ""},
        {"XDG_DOWNLOAD_DIR=$HOME/Dl\n", ""},    // unquoted
        {"XDG_DOWNLOAD_DIR=\"$HOME/Dl\n", ""},  // unterminated
        {"XDG_DOWNLOAD_DIRS=\"/x\"\nXDG_DOWNLOAD=\"/y\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Paths::ParseUserDir(c.text, "XDG_DOWNLOAD_DIR", home), fs::path(c.expected));
    }
}

TEST(PathsProgramTest, ExecutableAndDataDir)
{
    fs::path exe = Paths::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::is_regular_file(exe));
    EXPECT_EQ(exe.filename(), "kit_net_tests");

    // The test program lives in <build>/tests; the build tree's data folder is beside it.
    const fs::path expected = fs::path(KOB_TEST_BUILD_DIR) / "share" / "kobaltrine";
    ASSERT_TRUE(fs::is_directory(expected));
    // equivalent() asks whether both paths reach the same folder on disk, so links or ".." in
    // DataDir's result do not matter.
    EXPECT_TRUE(fs::equivalent(Paths::DataDir(), expected));
}

TEST_F(PathsTest, EnsureDirCreatesMissingLevelsWithMode)
{
    fs::path deep = m_root / "a" / "b" / "c";
    ASSERT_TRUE(Paths::EnsureDir(deep, 0700));
    EXPECT_TRUE(fs::is_directory(deep));
    // The parents are checked as well as the last level, since a folder made on the way could
    // easily end up with the default mode instead.
    for (const fs::path& level : {m_root / "a", m_root / "a" / "b", deep}) {
        struct stat st {};
        ASSERT_EQ(stat(level.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
    }
    // Already there: still true, mode untouched.
    chmod(deep.c_str(), 0755);
    // Appending "" adds a trailing slash, so this also checks that an empty last component does
    // not upset the walk.
    EXPECT_TRUE(Paths::EnsureDir(deep / "", 0700));
    struct stat st {};
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A file in the way.
    std::ofstream(m_root / "file") << "x";
    EXPECT_FALSE(Paths::EnsureDir(m_root / "file", 0700));
    EXPECT_FALSE(Paths::EnsureDir(m_root / "file" / "sub", 0700));
    EXPECT_FALSE(Paths::EnsureDir(fs::path(), 0700));
}

}  // namespace
