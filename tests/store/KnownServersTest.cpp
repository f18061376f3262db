// The trusted certificates file: what a lookup finds, how an entry is added or replaced, and
// that a person's edits (comments, mangled lines) survive both.
#include "store/KnownServers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOld = "AA:BB:CC";
constexpr const char* kNew = "11:22:33";

class KnownServersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-known-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        m_file = m_dir / "kobaltrine" / "known_servers";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(m_dir / "kobaltrine", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_dir, ignored);
    }
    std::string Read() const
    {
        std::ifstream in(m_file);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void Write(const std::string& text) const
    {
        fs::create_directories(m_file.parent_path());
        std::ofstream(m_file) << text;
    }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(KnownServersTest, FirstUseIsStoredPrivatelyAndThenMatches)
{
    const KnownServers known(m_file);
    EXPECT_EQ(known.Check("Example.org", 5600, kOld).match, KnownServers::Match::Unknown);
    ASSERT_TRUE(known.Remember("Example.org", 5600, kOld));

    struct stat st {};
    ASSERT_EQ(stat(m_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(Read().find("example.org 5600 AA:BB:CC\n"), std::string::npos) << Read();
    ASSERT_TRUE(known.Remember("example.org", 5600, kNew));
    ASSERT_TRUE(known.Remember("example.org", 5600, kOld));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_file.parent_path()), fs::directory_iterator()),
              1)
        << "one file, no temporary left beside it";

    struct Case {
        const char* host;
        uint16_t port;
        const char* fingerprint;
        KnownServers::Match match;
    } cases[] = {
        {"example.org", 5600, kOld, KnownServers::Match::Same},
        {"EXAMPLE.ORG", 5600, "aabbcc", KnownServers::Match::Same},
        {"example.org", 5600, kNew, KnownServers::Match::Changed},
        {"example.org", 5601, kOld, KnownServers::Match::Unknown},
        {"example.net", 5600, kOld, KnownServers::Match::Unknown},
    };
    for (const Case& c : cases) {
        const auto found = known.Check(c.host, c.port, c.fingerprint);
        EXPECT_EQ(found.match, c.match) << c.host << " " << c.port << " " << c.fingerprint;
        if (c.match == KnownServers::Match::Changed) {
            EXPECT_EQ(found.stored, kOld);
        }
    }
}

TEST_F(KnownServersTest, EditsSurviveAndBadLinesAreSkipped)
{
    Write(
        "# mine\n"
        "garbage\n"
        "example.org 99999 AA:BB\n"
        "example.org 5600 not-hex\n"
        "\n"
        "[::1] 5600 AA:BB:CC\n"
        "other.org 5600 DD:EE\n");
    const KnownServers known(m_file);
    const auto found = known.Check("::1", 5600, kNew);
    EXPECT_EQ(found.match, KnownServers::Match::Changed);
    EXPECT_EQ(found.line, 6);
    EXPECT_EQ(known.Check("example.org", 5600, "AA:BB").match, KnownServers::Match::Unknown);

    ASSERT_TRUE(known.Remember("[::1]", 5600, kNew));
    EXPECT_EQ(Read(),
              "# mine\n"
              "garbage\n"
              "example.org 99999 AA:BB\n"
              "example.org 5600 not-hex\n"
              "\n"
              "::1 5600 11:22:33\n"
              "other.org 5600 DD:EE\n");
    EXPECT_EQ(known.Check("[::1]", 5600, kNew).match, KnownServers::Match::Same);
}

// Writes past a few bytes fail, for every user alike (root too writes into any folder).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_signal);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_saved{};
    sighandler_t m_signal = SIG_DFL;
    bool m_set = false;
};

TEST_F(KnownServersTest, AFailedWriteLeavesTheOldFileWhole)
{
    const KnownServers known(m_file);
    ASSERT_TRUE(known.Remember("example.org", 5600, kOld));
    const std::string before = Read();
    std::string error;
    {
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Set());
        EXPECT_FALSE(known.Remember("example.org", 5600, kNew, &error));
    }
    EXPECT_NE(error.find(m_file.string()), std::string::npos);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_file.parent_path()), fs::directory_iterator()),
              1);
}

}  // namespace
