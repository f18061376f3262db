// The folder requests and their grants: the download's item count, the upload's walk of the
// local folder.

#include "RequestTable.h"

#include "engine/Records.h"
#include "engine/FolderUploadTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The engine keeps the paths of the request and joins them to the server's reply, so one grant
// message carries both what was asked and what the server answered.
TEST_F(EngineTest, FolderDownloadAsksAndItsGrantCarriesTheItemCount)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(MSG_FOLDER_GET, [](kit::Message& m) {
        m.AddString("remotepath", "pub\\Music");
        m.AddString("localpath", "/tmp/dl/Music");
    })));
    auto get = client->ReadTransaction();
    ASSERT_TRUE(get);
    EXPECT_EQ(get->Type(), hl::TRAN_FOLDER_GET);
    // This reply names neither path. The grant can show localpath and remotepath below only
    // because the engine matched the reply to its request by transaction id.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(get->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x55667788)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 70000)
                                 .AddInt16(hl::FIELD_FOLDER_ITEM_COUNT, 12)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 2)));
    auto grant = h.Tasks().Next(MSG_FOLDER_DOWNLOAD_GRANTED);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->GetInt32("task"), int32_t(get->Id()));
    EXPECT_EQ(grant->GetInt32("ref"), 0x55667788);
    EXPECT_EQ(grant->GetInt64("transfer_size"), 70000);
    EXPECT_EQ(grant->GetInt32("items"), 12);
    EXPECT_EQ(grant->GetInt32("queue"), 2);
    EXPECT_EQ(grant->GetString("localpath"), "/tmp/dl/Music");
    EXPECT_EQ(grant->GetString("remotepath"), "pub\\Music");
    // GetInt16 is signed, so a port above 32767 comes back negative. The cast restores it: 50000
    // is read as -15536 and becomes 50000 again.
    EXPECT_EQ(uint16_t(grant->GetInt16("port")), server.Port());
    EXPECT_TRUE(grant->GetBool("download"));
    // A folder's grant must not be reported as a single file's grant as well.
    EXPECT_EQ(h.Tasks().Count(MSG_DOWNLOAD_GRANTED), 0u);

    // The root names no folder: nothing goes out before the listing asked for next.
    ASSERT_TRUE(h.Post(Command(MSG_FOLDER_GET, [](kit::Message& m) {
        m.AddString("remotepath", "");
        m.AddString("localpath", "/tmp/dl");
    })));
    // The listing is a marker. Had the empty path produced a request, that request would be read
    // first and the type check below would fail.
    ASSERT_TRUE(h.Post(Command(H_FILE_LIST_REQUEST, [](kit::Message& m) {
        m.AddString("path", "pub");
        m.AddInt32("index", 2);
    })));
    auto next = client->ReadTransaction();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Type(), hl::TRAN_FILE_LIST);
}

TEST_F(EngineTest, FolderUploadAnnouncesTheWalkAndItsGrantCarriesIt)
{
    std::string made = (std::filesystem::temp_directory_path() / "kob-folderput-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer, and it returns null on failure.
    ASSERT_TRUE(mkdtemp(made.data()));
    const std::filesystem::path root = std::filesystem::path(made) / "Music";
    std::filesystem::create_directories(root / "sub");
    // Each temporary stream is closed at the end of its statement, so the file is complete on disk
    // before the engine walks the folder. Both names have five characters, and the contents are
    // five and two bytes long.
    std::ofstream(root / "sub" / "a.txt") << "alpha";
    std::ofstream(root / "b.txt") << "be";
    LogIn();
    ASSERT_TRUE(h.Post(Command(MSG_FOLDER_PUT, [&](kit::Message& m) {
        m.AddString("remotepath", "Uploads\\Music");
        m.AddString("localpath", root.string());
    })));
    auto put = client->ReadTransaction();
    ASSERT_TRUE(put);
    EXPECT_EQ(put->Type(), hl::TRAN_FOLDER_PUT);
    const auto fields = put->Fields();
    EXPECT_EQ(fields.Text(hl::FIELD_FILE_NAME), "Music");
    // The count takes in sub, sub/a.txt and b.txt. The folder being sent is not counted itself.
    EXPECT_EQ(fields.Integer(hl::FIELD_FOLDER_ITEM_COUNT), 3u);
    // The two files' objects: the head around each name, and the data.
    EXPECT_EQ(fields.Integer(hl::FIELD_TRANSFER_SIZE),
              hl::UploadObjectSize(5, 5) + hl::UploadObjectSize(5, 2));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(put->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x1234)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 1)));
    // The reply held just a reference and a queue position, so the item count and the entries in
    // this grant come from the engine's own walk.
    auto grant = h.Tasks().Next(MSG_FOLDER_UPLOAD_GRANTED);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->GetInt32("ref"), 0x1234);
    EXPECT_EQ(grant->GetInt32("queue"), 1);
    EXPECT_EQ(grant->GetInt32("items"), 3);
    EXPECT_FALSE(grant->GetBool("download"));
    EXPECT_EQ(grant->GetString("localpath"), root.string());
    const auto entries = hl::FolderUploadTree::EntriesOf(*grant);
    ASSERT_EQ(entries.size(), 3u);
    // Levels are relative to the folder being sent, and a folder comes before what it holds:
    // b.txt, then sub, then sub/a.txt.
    EXPECT_EQ(entries[0].levels, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(entries[1].levels, std::vector<std::string>{"sub"});
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[2].levels, (std::vector<std::string>{"sub", "a.txt"}));
    EXPECT_EQ(entries[2].size, 5u);

    // A folder that cannot be opened says so, and nothing goes out.
    ASSERT_TRUE(h.Post(Command(MSG_FOLDER_PUT, [&](kit::Message& m) {
        m.AddString("remotepath", "Uploads\\Gone");
        m.AddString("localpath", (root / "gone").string());
    })));
    // The alert shows that the failure was reported. The listing that follows shows that no folder
    // request went out ahead of it.
    EXPECT_TRUE(h.App().Next(kit::kAlertRequest));
    ASSERT_TRUE(h.Post(Command(H_FILE_LIST_REQUEST, [](kit::Message& m) {
        m.AddString("path", "pub");
        m.AddInt32("index", 2);
    })));
    auto next = client->ReadTransaction();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Type(), hl::TRAN_FILE_LIST);
    std::filesystem::remove_all(made);
}

}  // namespace
