// The transfer list kept across a restart: what is saved comes back as it was, and a file that
// is not a list (damaged, cut short, of another version) gives an empty list, a note for the
// log and the file kept aside, never a crash or a half list taken for a whole one.
#include "TempDir.h"
#include "transfer/TransferList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using hl::SavedTransfer;
using hl::TransferList;
using Kind = hl::TransferManager::Kind;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One of each kind and state, with bytes a path may hold: a server's own encoding in the
// remote path (not UTF-8), the separator, a newline and a quote in the local one.
std::vector<SavedTransfer> Sample()
{
    std::vector<SavedTransfer> list;
    SavedTransfer a;
    a.kind = Kind::FileDownload;
    a.server = {"127.0.0.1", 5500, "guest", false, "mobius"};
    a.remotePath = std::string("Files\\caf\x8E \"big\".bin", 20);
    a.localPath = "/home/u/Downloads/caf\xC3\xA9 \"big\".bin";
    a.openPath = a.localPath;
    a.remoteShown = "/Files/caf\xC3\xA9 \"big\".bin";
    a.label = "caf\xC3\xA9 \"big\".bin";
    a.size = 5'000'000'000ULL;  // past 4 GiB
    a.done = 1234567;
    a.encoding = 2;
    SavedTransfer b = a;
    b.kind = Kind::FileUpload;
    b.state = SavedTransfer::State::Finished;
    b.server = {"hl.example.org", 5600, "", true, ""};
    b.localPath = "/tmp/line\nbreak.txt";
    b.done = b.size = 10;
    SavedTransfer c = a;
    c.kind = Kind::FolderDownload;
    c.remotePath = "Music";
    SavedTransfer d = a;
    d.kind = Kind::FolderUpload;
    d.remotePath.clear();  // the server's root
    list = {a, b, c, d};
    return list;
}

}  // namespace

TEST(TransferListFile, WhatIsSavedComesBackAsItWasAndTheFileIsTheUsersAlone)
{
    test::TempDir dir;
    const fs::path file = dir / "data" / "Transfers";  // its folder is made
    ASSERT_TRUE(TransferList::Save(file, Sample()));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "paths and logins are nobody else's business";

    TransferList::Loaded loaded = TransferList::Load(file);
    EXPECT_EQ(loaded.note, "");
    EXPECT_EQ(loaded.list, Sample());
    EXPECT_EQ(ReadAll(file).find("password"), std::string::npos);

    // Saving again replaces the list whole; nothing is left beside it.
    ASSERT_TRUE(TransferList::Save(file, {}));
    loaded = TransferList::Load(file);
    EXPECT_TRUE(loaded.list.empty());
    EXPECT_EQ(loaded.note, "");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "data")) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

TEST(TransferListFile, NoFileIsAnEmptyListWithoutANote)
{
    test::TempDir dir;
    const TransferList::Loaded loaded = TransferList::Load(dir / "Transfers");
    EXPECT_TRUE(loaded.list.empty());
    EXPECT_EQ(loaded.note, "");
}

TEST(TransferListFile, AFileThatIsNoListStartsEmptyAndIsKeptAside)
{
    test::TempDir dir;
    const fs::path file = dir / "Transfers";
    ASSERT_TRUE(TransferList::Save(file, Sample()));
    const std::string good = ReadAll(file);
    const std::string otherVersion = [&] {
        std::string text = good;
        const size_t at = text.find("\"version\"");
        const size_t one = text.find('1', at + 10);
        text[one] = '2';
        return text;
    }();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string("\x00\xFF\x13 not a list", 15)},
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"another message", R"({"kobaltrine_message":1,"what":1,"fields":[]})"},
        {"a later version", otherVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "Transfers.damaged");
        WriteAll(file, c.bytes);
        const TransferList::Loaded loaded = TransferList::Load(file);
        EXPECT_TRUE(loaded.list.empty());
        EXPECT_NE(loaded.note, "");
        EXPECT_FALSE(fs::exists(file)) << "the next save must not write over it";
        EXPECT_EQ(ReadAll(dir / "Transfers.damaged"), c.bytes) << "kept as it was";
    }
}

TEST(TransferListFile, ADamagedEntryIsLeftOutAndTheOthersComeBack)
{
    test::TempDir dir;
    const fs::path file = dir / "Transfers";
    std::vector<SavedTransfer> list = Sample();
    list[1].localPath.clear();  // no local path: nothing a row could resume or open
    ASSERT_TRUE(TransferList::Save(file, list));
    const TransferList::Loaded loaded = TransferList::Load(file);
    ASSERT_EQ(loaded.list.size(), 3u);
    EXPECT_EQ(loaded.list[0], Sample()[0]);
    EXPECT_EQ(loaded.list[1], Sample()[2]);
    EXPECT_NE(loaded.note.find("1 damaged entry"), std::string::npos) << loaded.note;
}

TEST(TransferListFile, ASaveThatCannotBeWrittenSaysSoAndLeavesNothingBehind)
{
    test::TempDir dir;
    // A folder where the file should be: the rename over it fails, as a full disk's would.
    const fs::path file = dir / "Transfers";
    fs::create_directories(file / "inside");
    std::string error;
    EXPECT_FALSE(TransferList::Save(file, Sample(), &error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u) << "the temporary file went";
}
