#include "store/HPrefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class HPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("kob-prefs-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    std::unique_ptr<HPrefs> Open()
    {
        HPrefs::Environment env{"DejaVu Sans Mono", "Book", "/home/u/Downloads"};
        return std::make_unique<HPrefs>(HPrefs::kFileName, "", env, m_dir);
    }
    fs::path File() const { return m_dir / HPrefs::kFileName; }
    void Write(const std::string& content) const
    {
        fs::create_directories(m_dir);
        std::ofstream(File(), std::ios::binary) << content;
    }
    std::string Read() const
    {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

const char* const kKeys[] = {
    "nick",
    "icon",
    "showlogin",
    "preload",
    "sound",
    "refusechat",
    "font_family",
    "font_style",
    "font_size",
    "encoding",
    "sock5",
    "auth",
    "firewall",
    "firewall_port",
    "firewall_user",
    "firewall_password",
    "back_color",
    "font_color",
    "window_rect",
    "task_rect",
    "news15_rect",
    "news_rect",
    "file_rect",
    "file_column_width",
    "news_hbar_pos",
    "news_vbar_pos",
    "main_vbar_pos",
    "queue_download",
    "prvchat_vbar_pos",
    "language",
    "nick_color",
    "timestamp",
    "taskiconfy",
    "keep_alive",
    "interval",
    "main_hbar_pos",
    "prvchat_window_rect",
    "prvchat_hbar_pos",
    "download_path",
    "url_color",
    "msgchat",
    "single_window",
    "trackers",
    "msgchat_window_rect",
    "chat_history",
    "history_lines",
    "notify",
    "auto_reconnect",
    "chat_scrollback_lines",
};

}  // namespace

TEST_F(HPrefsTest, FirstStartCreatesAPrivateFileWithEveryDefaultInOrder)
{
    auto prefs = Open();
    ASSERT_TRUE(fs::exists(File()));
    struct stat st {};
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    kit::Message onDisk;
    ASSERT_TRUE(HSetting::ReadFile(File(), &onDisk));
    ASSERT_EQ(onDisk.Fields().size(), std::size(kKeys));
    for (size_t i = 0; i < std::size(kKeys); ++i) EXPECT_EQ(onDisk.Fields()[i].name, kKeys[i]);

    EXPECT_EQ(prefs->GetString("nick"), "unnamed");
    EXPECT_EQ(prefs->GetInt32("icon"), 137);
    EXPECT_TRUE(prefs->GetBool("sound"));
    EXPECT_EQ(prefs->GetString("font_family"), "DejaVu Sans Mono");
    EXPECT_EQ(prefs->GetString("download_path"), "/home/u/Downloads");
    EXPECT_EQ(prefs->GetFloat("file_column_width"), 140.f);
    EXPECT_EQ(prefs->GetRect("window_rect"), (kit::Rect{50, 50, 500, 350}));
    EXPECT_EQ(prefs->GetColor("font_color"), (kit::Color{0, 255, 0, 255}));
    EXPECT_EQ(prefs->GetInt32("firewall_port"), 1080);

    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(m_dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(HPrefsTest, UserValuesWinAndMissingKeysReadDefaultsWithoutBeingAdded)
{
    {
        kit::Message old;
        old.AddString("nick", "Ann");
        old.AddString("icon", "not a number");  // wrong type: the default holds
        Write(old.Flatten());
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetString("nick"), "Ann");
    EXPECT_EQ(prefs->GetInt32("icon"), 137);
    EXPECT_EQ(prefs->GetInt32("interval"), 10);
    prefs->StorePrefs();
    kit::Message onDisk;
    HSetting::ReadFile(File(), &onDisk);
    EXPECT_EQ(onDisk.Fields().size(), 2u);
    EXPECT_EQ(onDisk.GetString("icon"), "not a number") << "kept until the key is set";

    prefs->SetData("icon", int32_t(140));
    EXPECT_EQ(prefs->GetInt32("icon"), 140);
}

TEST_F(HPrefsTest, SettersChangeTheFileOnlyAtStorePrefs)
{
    auto prefs = Open();
    const std::string before = Read();
    prefs->SetData("nick", static_cast<const char*>(nullptr));
    EXPECT_EQ(prefs->GetString("nick"), "");
    prefs->SetData("back_color", kit::Color{0x12, 0x34, 0x56, 0});
    EXPECT_EQ(Read(), before);
    prefs->StorePrefs();
    EXPECT_NE(Read(), before);

    kit::Message onDisk;
    HSetting::ReadFile(File(), &onDisk);
    EXPECT_EQ(onDisk.GetInt32("back_color"), 0x123456);
    EXPECT_EQ(onDisk.GetString("nick", "x"), "");
    kit::Color c{0, 0, 0, 77};
    ASSERT_TRUE(prefs->GetData("back_color", &c));
    EXPECT_EQ(c, (kit::Color{0x12, 0x34, 0x56, 77})) << "alpha is the caller's";
}

TEST_F(HPrefsTest, EmptyOrDamagedFileGivesEveryDefaultWithoutAnAlert)
{
    for (const std::string& content : {std::string(), std::string("\x00\x01garbage", 9),
                                       std::string("{\"kobaltrine_message\":1,\"what\":0,")}) {
        Write(content);
        auto prefs = Open();
        EXPECT_EQ(prefs->GetString("nick"), "unnamed");
        EXPECT_EQ(prefs->GetInt32("font_size"), 12);
        EXPECT_TRUE(prefs->UserValues().IsEmpty());
    }
}

TEST_F(HPrefsTest, AShorterSetWrittenOverALongerOneLoadsExactlyTheShorterSet)
{
    auto prefs = Open();  // all defaults on disk
    {
        kit::Message shorter;
        shorter.AddString("nick", "Bo");
        Write(shorter.Flatten());
    }
    prefs->LoadPrefs();
    EXPECT_EQ(prefs->UserValues().Fields().size(), 1u);
    prefs->StorePrefs();
    auto again = Open();
    EXPECT_EQ(again->UserValues().Fields().size(), 1u);
    EXPECT_EQ(again->GetString("nick"), "Bo");
}

TEST_F(HPrefsTest, AnUnwritableFolderAlertsAndTheStoreRunsOnDefaults)
{
    // A folder below a plain file cannot be made by anyone, root included.
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "plain") << "x";
    HPrefs prefs(HPrefs::kFileName, "", {}, m_dir / "plain" / "settings");
    std::string alert;
    prefs.SetAlertHandler([&](const std::string&, const std::string& text) { alert = text; });
    EXPECT_FALSE(prefs.HasFile());
    EXPECT_EQ(prefs.GetString("nick"), "unnamed");
    prefs.SetData("nick", "Cy");
    EXPECT_EQ(prefs.GetString("nick"), "Cy") << "kept in memory";
    prefs.StorePrefs();
    EXPECT_EQ(alert, "Error...\nThe setting file is not found.");
}

TEST_F(HPrefsTest, FolderNameIsASubFolder)
{
    HSetting s("other", "sub", m_dir);
    s.MakeDefault();
    EXPECT_EQ(s.FilePath(), m_dir / "sub" / "other");
    EXPECT_TRUE(fs::exists(s.FilePath()));
}

TEST_F(HPrefsTest, PrintToStreamShowsBothContainers)
{
    auto prefs = Open();
    prefs->SetData("firewall_password", "hunter2");
    std::ostringstream out;
    prefs->PrintToStream(out);
    EXPECT_EQ(out.str().rfind("\nDefault Settings\n", 0), 0u);
    EXPECT_NE(out.str().find("\nUser Settings\n"), std::string::npos);
    EXPECT_EQ(out.str().find("hunter2"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(prefs->GetString("firewall_password"), "hunter2");
}

namespace {

// A settings file as this program writes it, checked in: a change to the format or to a key's
// type fails here before the settings people have stop loading.
const fs::path kPrefsFixture =
    fs::path(KOB_TEST_SOURCE_DIR) / "tests/store/fixtures/Kobaltrine-Prefs";

void SetFixtureValues(HPrefs& prefs)
{
    prefs.SetData("nick", "Ren\xc3\xa9");
    prefs.SetData("icon", int32_t(414));
    prefs.SetData("timestamp", true);
    prefs.SetData("encoding", int32_t(12));
    prefs.SetData("firewall_port", int32_t(1081));
    prefs.SetData("file_column_width", 171.5f);
    prefs.SetData("window_rect", kit::Rect{10, 20, 810, 620});
    prefs.SetData("font_color", kit::Color{0x12, 0x34, 0x56, 255});
}

}  // namespace

TEST_F(HPrefsTest, TheCheckedInFileLoadsAndIsWrittenByteForByte)
{
    fs::create_directories(m_dir);
    fs::copy_file(kPrefsFixture, File());
    {
        auto prefs = Open();
        EXPECT_EQ(prefs->GetString("nick"), "Ren\xc3\xa9");
        EXPECT_EQ(prefs->GetInt32("icon"), 414);
        EXPECT_TRUE(prefs->GetBool("timestamp"));
        EXPECT_EQ(prefs->GetInt32("encoding"), 12);
        EXPECT_EQ(prefs->GetInt32("firewall_port"), 1081);
        EXPECT_EQ(prefs->GetFloat("file_column_width"), 171.5f);
        EXPECT_EQ(prefs->GetRect("window_rect"), (kit::Rect{10, 20, 810, 620}));
        EXPECT_EQ(prefs->GetColor("font_color"), (kit::Color{0x12, 0x34, 0x56, 255}));
    }
    fs::remove(File());
    {
        auto prefs = Open();
        SetFixtureValues(*prefs);
        prefs->StorePrefs();
    }
    const std::string written = Read();
    std::ifstream in(kPrefsFixture, std::ios::binary);
    EXPECT_EQ(written, std::string(std::istreambuf_iterator<char>(in), {}));
    if (HasFailure()) {
        // A deliberate change (a new key, a new default) updates the fixture from this file.
        std::ofstream("/tmp/kob-Kobaltrine-Prefs.written") << written;
        ADD_FAILURE() << "the file written now is /tmp/kob-Kobaltrine-Prefs.written";
    }
}
