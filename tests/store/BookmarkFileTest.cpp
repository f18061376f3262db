/*
 * Checks that bookmarks survive the trip through their two forms: a file in the bookmark folder,
 * written and read by Save and Load, and a hotline or hotlines URL, handled by ParseUrl and
 * FormatUrl. File tests work in a folder per process and test, which Save has to create. Some read
 * the stored bytes directly or compare them with checked-in fixtures, since a round trip alone
 * would miss a format change made to both the writer and the reader.
 */
#include "store/BookmarkFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class BookmarkFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() /
                 ("kob-bm-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // Only named here, not created. Both share and Bookmarks are missing at first, so the
        // first Save has to make them.
        m_folder = m_root / "share" / "Bookmarks";
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root, m_folder;
};

}  // namespace

TEST_F(BookmarkFileTest, FirstSaveCreatesThePrivateFolderAndFileAndLoadsBack)
{
    // A folder that does not exist yet lists as empty rather than as an error.
    ASSERT_TRUE(BookmarkFile::List(m_folder).empty());
    // Port 40000 is above 32767, the largest signed 16-bit value. The port is stored as an Int16
    // field, so reading it back with its sign would give -25536.
    const Bookmark b{"hl.example.org", "", "", 40000};
    std::string error;
    ASSERT_TRUE(BookmarkFile::Save(m_folder, "My Server", b, &error)) << error;

    struct stat st {};
    ASSERT_EQ(stat((m_folder / "My Server").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(m_folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder holds passwords too";
    EXPECT_EQ(BookmarkFile::List(m_folder), std::vector<std::string>{"My Server"});

    Bookmark back;
    ASSERT_EQ(BookmarkFile::Load(m_folder / "My Server", &back), BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(back, b);
    EXPECT_EQ(std::to_string(back.port), "40000") << "read as unsigned";
}

TEST_F(BookmarkFileTest, FileHoldsTheSixFieldsInOrderWithTheirTypes)
{
    ASSERT_TRUE(BookmarkFile::Save(m_folder, "a", {"h", "l", "p", 5500, true, false}));
    std::ifstream in(m_folder / "a");
    std::string flat((std::istreambuf_iterator<char>(in)), {});
    // Decodes the file with kit::Message instead of Load, so a mistake shared by Save and Load
    // cannot hide.
    kit::Message m;
    ASSERT_TRUE(m.Unflatten(flat));
    EXPECT_EQ(m.what, 0u);
    // The fields are reached by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(m.Fields().size(), 6u);
    const char* names[] = {"address", "login", "password", "port", "tls", "keep_history"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(m.Fields()[i].name, names[i]);
    EXPECT_EQ(m.Fields()[3].type, kit::FieldType::Int16);
    EXPECT_EQ(m.Fields()[4].type, kit::FieldType::Bool);
    EXPECT_EQ(m.Fields()[5].type, kit::FieldType::Bool);
}

TEST_F(BookmarkFileTest, SavingUnderAnExistingNameReplacesItEntirely)
{
    ASSERT_TRUE(BookmarkFile::Save(m_folder, "s", {"old.host", "login", "secret", 1}));
    // The second bookmark has no login or password, so anything kept from the first would show in
    // the comparison.
    ASSERT_TRUE(BookmarkFile::Save(m_folder, "s", {"new.host", "", "", 2}));
    Bookmark back;
    ASSERT_EQ(BookmarkFile::Load(m_folder / "s", &back), BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(back, (Bookmark{"new.host", "", "", 2}));
    EXPECT_EQ(BookmarkFile::List(m_folder).size(), 1u) << "no temporary file left";
}

TEST_F(BookmarkFileTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"", ".", "..", "a/b", "../escape", "/abs"}) {
        std::string error;
        EXPECT_FALSE(BookmarkFile::Save(m_folder, name, {"h", "", "", 1}, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    // From share/Bookmarks, "../escape" would land in share/escape, outside the bookmark folder.
    EXPECT_FALSE(fs::exists(m_root / "share" / "escape"));
    EXPECT_TRUE(BookmarkFile::List(m_folder).empty());
}

TEST_F(BookmarkFileTest, FilesThatAreNotBookmarksAreListedButLoadAsBad)
{
    fs::create_directories(m_folder);
    std::ofstream(m_folder / "notes.txt") << "hello";
    kit::Message noPort;
    noPort.AddString("address", "h");
    std::ofstream(m_folder / "noport") << noPort.Flatten();
    // The value 5500 would fit, but the field's type is part of the format: a port stored as Int32
    // makes the file bad.
    kit::Message wrongType;
    wrongType.AddString("address", "h");
    wrongType.AddInt32("port", 5500);
    std::ofstream(m_folder / "int32port") << wrongType.Flatten();

    // List goes by what is in the folder and not by content, so even notes.txt counts.
    EXPECT_EQ(BookmarkFile::List(m_folder).size(), 3u);
    for (const char* name : {"notes.txt", "noport", "int32port"}) {
        Bookmark b;
        EXPECT_EQ(BookmarkFile::Load(m_folder / name, &b), BookmarkFile::LoadStatus::Bad) << name;
    }
    Bookmark b;
    // A missing file has a status of its own, apart from one that opens but does not hold a
    // bookmark.
    EXPECT_EQ(BookmarkFile::Load(m_folder / "missing", &b), BookmarkFile::LoadStatus::CannotOpen);

    // Port 0 is a bookmark no server can answer; it says so rather than trying.
    ASSERT_TRUE(BookmarkFile::Save(m_folder, "zero", {"h", "", "", 0}));
    EXPECT_EQ(BookmarkFile::Load(m_folder / "zero", &b), BookmarkFile::LoadStatus::BadPort);
}

TEST(BookmarkUrl, ParsesEveryFormAndRefusesOthers)
{
    // Without a port, hotline gives 5500 and hotlines 5600 with TLS on. The scheme ignores case.
    // Escapes in the login part are decoded only after it is split, so p%40ss%3Aw becomes p@ss:w
    // without its @ or colon being taken for separators. A host must not decode to a control byte
    // or, outside brackets, to a colon, and a path after the host is refused.
    struct Case {
        const char* url;
        std::optional<Bookmark> expected;
    } cases[] = {
        {"hotline://hl.example.org", Bookmark{"hl.example.org", "", "", 5500}},
        {"hotline://hl.example.org/", Bookmark{"hl.example.org", "", "", 5500}},
        {"HOTLINE://h:5600/", Bookmark{"h", "", "", 5600}},
        {"hotline://guest@h", Bookmark{"h", "guest", "", 5500}},
        {"hotline://ann:p%40ss%3Aw@h:40000/", Bookmark{"h", "ann", "p@ss:w", 40000}},
        {"hotline://[::1]:5501/", Bookmark{"::1", "", "", 5501}},
        {"hotlines://h", Bookmark{"h", "", "", 5600, true}},
        {"HOTLINES://ann@h:5500/", Bookmark{"h", "ann", "", 5500, true}},
        {"hotlines://", std::nullopt},
        {"hotline://[2001:db8::1]", Bookmark{"2001:db8::1", "", "", 5500}},
        {"http://h/", std::nullopt},
        {"hotline://", std::nullopt},
        {"hotline://h:99999", std::nullopt},
        {"hotline://h:12x", std::nullopt},
        {"hotline://h/files/x", std::nullopt},
        {"hotline://a%zz@h", std::nullopt},
        {"hotline://[::1", std::nullopt},
        {"hotline://evil.example%00.hl.example.org/", std::nullopt},
        {"hotline://h%0A:5500/", std::nullopt},
        {"hotline://h:0/", std::nullopt},
        {"hotline://h%3A1:5500/", std::nullopt},   // a colon outside brackets
        {"hotline://[h]st]:5500/", std::nullopt},  // brackets hold an IPv6 address only
    };
    for (const auto& c : cases) EXPECT_EQ(BookmarkFile::ParseUrl(c.url), c.expected) << c.url;

    // Ports outside 1 to 65535 are refused with their reason; other faults have none.
    for (const char* url :
         {"hotline://h:0/", "hotline://h:65536", "hotline://h:99999999999", "hotline://[::1]:0"}) {
        // Declared inside the loop so that each URL starts with an empty reason. 65536 would turn
        // into 0 if cut to 16 bits, and 99999999999 does not fit in 32 bits, so the range check
        // must come before any narrowing.
        std::string why;
        EXPECT_EQ(BookmarkFile::ParseUrl(url, &why), std::nullopt) << url;
        EXPECT_EQ(why, BookmarkFile::kBadPortText) << url;
    }
    std::string why;
    EXPECT_EQ(BookmarkFile::ParseUrl("hotline://h:12x", &why), std::nullopt);
    EXPECT_EQ(why, "");
}

TEST(BookmarkUrl, FormatRoundTrips)
{
    // The samples cover what FormatUrl has to escape or bracket: separators inside a password,
    // IPv6 addresses, and ports that do or do not match the scheme's default.
    const Bookmark samples[] = {
        {"hl.example.org", "", "", 5500},
        {"h", "ann", "p@ss:w/rd", 40000},
        {"::1", "x", "", 5501},
        {"h", "", "", 5600, true},
        {"h", "", "", 5500, true},
        // A zone's "%" (the fuzzer's "[09:0000002%250768]"): written out, or "%07" comes back
        // as a control byte.
        {"09:0000002%0768", "", "", 5500},
    };
    for (const auto& b : samples) {
        const std::string url = BookmarkFile::FormatUrl(b);
        EXPECT_EQ(BookmarkFile::ParseUrl(url), b) << url;
    }
    EXPECT_EQ(BookmarkFile::FormatUrl({"h", "", "", 5500}), "hotline://h/");
    EXPECT_EQ(BookmarkFile::FormatUrl({"h", "", "", 5600, true}), "hotlines://h/");
    // The port is left out only when it is the default for the scheme. TLS on 5500 must spell it
    // out, or the URL would be read back as port 5600.
    EXPECT_EQ(BookmarkFile::FormatUrl({"h", "", "", 5500, true}), "hotlines://h:5500/");
}

namespace {

// A bookmark as this program writes it, checked in: a change to the file format fails here
// before it strands the bookmarks people already have. The plain one is a file from before
// TLS and the history switch, which must still open.
const fs::path kFixtures = fs::path(KOB_TEST_SOURCE_DIR) / "tests/store/fixtures";
// Built from kFixtures, so it must stay below it: globals in one source file are initialised from
// top to bottom.
const fs::path kBookmarkFixture = kFixtures / "Bookmark";
// The password has a space and a two-byte UTF-8 character, so the fixture also pins how text
// beyond ASCII is stored.
const Bookmark kFixtureBookmark{"hl.example.org", "guest", "s3cret \xc3\xa9", 5600, true, false};

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(BookmarkFileTest, TheCheckedInFileLoadsAndIsWrittenByteForByte)
{
    Bookmark back;
    // An EXPECT, so that after a failed load the test still goes on to save and compare.
    EXPECT_EQ(BookmarkFile::Load(kBookmarkFixture, &back), BookmarkFile::LoadStatus::Ok);
    EXPECT_EQ(back, kFixtureBookmark);

    ASSERT_TRUE(BookmarkFile::Save(m_folder, "Bookmark", kFixtureBookmark));
    const std::string written = ReadAll(m_folder / "Bookmark");
    EXPECT_EQ(written, ReadAll(kBookmarkFixture));
    if (HasFailure()) {
        // Saved outside m_root because TearDown deletes that folder, and the copy is needed
        // afterwards to compare with the fixture.
        std::ofstream("/tmp/kob-Bookmark.written") << written;
        ADD_FAILURE() << "the file written now is /tmp/kob-Bookmark.written";
    }
}

TEST_F(BookmarkFileTest, AFileFromBeforeTlsOpensAsPlainWithHistoryKept)
{
    Bookmark back;
    ASSERT_EQ(BookmarkFile::Load(kFixtures / "Bookmark-plain", &back),
              BookmarkFile::LoadStatus::Ok);
    // The older file has neither switch, so Load must fill in TLS off and history kept.
    EXPECT_EQ(back, (Bookmark{"hl.example.org", "guest", "s3cret \xc3\xa9", 5600, false, true}));
}
