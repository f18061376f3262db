#include "store/ChatLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ChatLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        m_dir = fs::temp_directory_path() / ("kob-chatlog-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

// 2026-12-21 23:59:58 and a day later, UTC.
constexpr std::time_t kDay1 = 1797897598;
constexpr std::time_t kDay2 = kDay1 + 86400;

}  // namespace

TEST(ChatLogSafeName, HostileNamesBecomeOneHarmlessComponent)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Town Hall", "Town Hall"},
        {"..", "__"},
        {".", "_"},
        {"../../etc/passwd", "___.__etc_passwd"},
        {"a..b", "a._b"},
        {".hidden", "_hidden"},
        {"back\\slash", "back_slash"},
        {"tab\there\x7F\x01", "tab_here__"},
        {"", "_"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xC3(", "bad_("},
        {"cut\xE2\x82", "cut__"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChatLog::SafeName(c.in), c.out) << c.in;

    // Long names are cut on a character boundary.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xC3\xA9";
    const std::string cut = ChatLog::SafeName(longName);
    EXPECT_LE(cut.size(), ChatLog::kMaxNameBytes);
    EXPECT_EQ(cut.size() % 2, 0u);
}

TEST_F(ChatLogTest, LinesGoToOnePrivateFilePerChatAndDayAndComeBackNewestLast)
{
    ChatLog log(m_dir);
    ASSERT_TRUE(log.Append("../Town/Hall", "", "\r        alice:  one\rmore", kDay1));
    ASSERT_TRUE(log.Append("../Town/Hall", "", "\n          bob:  two\n", kDay2));
    ASSERT_TRUE(log.Append("../Town/Hall", "bob", "bob: psst", kDay2));

    const fs::path folder = m_dir / "___Town_Hall";
    EXPECT_EQ(log.FileFor("../Town/Hall", "", kDay1), folder / "Chat 2026-12-21.txt");
    EXPECT_TRUE(fs::exists(folder / "Chat 2026-12-22.txt"));
    EXPECT_TRUE(fs::exists(folder / "Messages bob 2026-12-22.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "nothing outside the server's folder";
    struct stat st {};
    ASSERT_EQ(stat((folder / "Chat 2026-12-21.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(log.LastLines("../Town/Hall", "", 10),
              (std::vector<std::string>{"[2026-12-21 23:59:58]         alice:  one more",
                                        "[2026-12-22 23:59:58]           bob:  two"}));
    EXPECT_EQ(log.LastLines("../Town/Hall", "", 1),
              (std::vector<std::string>{"[2026-12-22 23:59:58]           bob:  two"}));
    EXPECT_EQ(log.LastLines("../Town/Hall", "bob", 10),
              (std::vector<std::string>{"[2026-12-22 23:59:58] bob: psst"}));
    EXPECT_TRUE(log.LastLines("../Town/Hall", "bo", 10).empty()) << "a nick is not a prefix";
    EXPECT_TRUE(log.LastLines("elsewhere", "", 10).empty());
    EXPECT_TRUE(log.LastLines("../Town/Hall", "", 0).empty());
}

TEST_F(ChatLogTest, AFileThatCannotBeWrittenIsReportedAndALinkIsNotFollowed)
{
    ChatLog log(m_dir);
    fs::create_directories(m_dir / "srv");
    const fs::path target = m_dir / "elsewhere.txt";
    std::ofstream(target) << "";
    fs::create_symlink(target, log.FileFor("srv", "", kDay1));
    EXPECT_FALSE(log.Append("srv", "", "hello", kDay1));
    EXPECT_EQ(fs::file_size(target), 0u);
}

namespace {

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(ChatLogTest, ACrashLosesAtMostTheLastSecondAndANormalEndLosesNothing)
{
    auto now = std::chrono::steady_clock::time_point{};
    const ChatLog::Clock clock = [&now] { return now; };
    const fs::path file = ChatLog(m_dir).FileFor("srv", "", kDay1);

    // A process that dies without ending its log keeps what was more than a second old.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ChatLog log(m_dir, clock);
        log.Append("srv", "", "one", kDay1);
        log.Append("srv", "bob", "psst", kDay1);
        now += std::chrono::milliseconds(999);
        log.Append("srv", "", "almost", kDay1);
        now += std::chrono::milliseconds(1);
        log.Append("srv", "", "two", kDay1);  // "one" and "psst" are a second old now
        log.Append("srv", "", "three", kDay1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(FileText(file),
              "[2026-12-21 23:59:58] one\n[2026-12-21 23:59:58] almost\n"
              "[2026-12-21 23:59:58] two\n");
    EXPECT_EQ(FileText(ChatLog(m_dir).FileFor("srv", "bob", kDay1)), "[2026-12-21 23:59:58] psst\n")
        << "every chat's held lines go out, not only the one that took the line";

    {
        ChatLog log(m_dir, clock);
        log.Append("srv", "", "four", kDay1);
        EXPECT_TRUE(log.HasHeldLines());
        EXPECT_EQ(log.LastLines("srv", "", 1),
                  std::vector<std::string>{"[2026-12-21 23:59:58] four"})
            << "held lines are part of the history";
        EXPECT_FALSE(log.HasHeldLines());

        // A burst writes out in pieces whatever the clock says.
        const std::string longLine(1000, 'x');
        size_t lines = 0;
        do {
            ASSERT_TRUE(log.Append("srv", "", longLine, kDay1));
        } while (++lines < 1000 && log.HasHeldLines());
        EXPECT_LE(lines * longLine.size(), ChatLog::kMaxHeldBytes + longLine.size());
        log.Append("srv", "", "five", kDay2);
        EXPECT_TRUE(log.Sync());
        EXPECT_FALSE(log.HasHeldLines());
        EXPECT_TRUE(FileText(log.FileFor("srv", "", kDay2)).ends_with("five\n"));
        log.Append("srv", "", "six", kDay2);
    }
    EXPECT_TRUE(FileText(ChatLog(m_dir).FileFor("srv", "", kDay2)).ends_with("six\n"))
        << "a normal end loses nothing";
}
