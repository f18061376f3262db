// The folder requests and their grants: the download's item count, the upload's walk of the
// local folder.

#include "RequestTable.h"

#include "engine/FolderUploadTree.h"
#include "engine/Records.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::BodyOf;
using testing_support::WirePathOf;

// The server side reads the request and answers it under the same id. The grant then joins three
// sources: ref, size, item count and queue place from the reply, both paths from the request, and
// the port of the server. The last part covers an empty remote path.
TEST_F(EngineTest, FolderDownloadAsksAndItsGrantCarriesTheItemCount)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_FOLDER_GET,
                                        hl::FolderGet{WirePathOf("pub\\Music"), "/tmp/dl/Music"})));
    auto get = client->ReadTransaction();
    ASSERT_TRUE(get);
    EXPECT_EQ(get->Type(), hl::TRAN_FOLDER_GET);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(get->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x55667788)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 70000)
                                 .AddInt16(hl::FIELD_FOLDER_ITEM_COUNT, 12)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 2)));
    auto posted = h.Tasks().Next(MSG_FOLDER_DOWNLOAD_GRANTED);
    ASSERT_TRUE(posted);
    const auto grant = BodyOf<hl::TransferGrant>(*posted);
    EXPECT_EQ(grant.kind, hl::GrantKind::FolderDownload);
    EXPECT_EQ(grant.task, get->Id());
    EXPECT_EQ(grant.ref, 0x55667788u);
    EXPECT_EQ(grant.transferSize, 70000u);
    EXPECT_EQ(grant.items, 12u);
    EXPECT_EQ(grant.queue, 2u);
    EXPECT_EQ(grant.localPath, "/tmp/dl/Music");
    EXPECT_EQ(grant.remotePath, "pub\\Music");
    EXPECT_EQ(grant.port, server.Port());
    // A folder reply must yield the folder message alone; a plain download grant as well would
    // hand out the same ref twice.
    EXPECT_EQ(h.Tasks().Count(MSG_DOWNLOAD_GRANTED), 0u);

    // The root names no folder: nothing goes out before the listing asked for next.
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_FOLDER_GET, hl::FolderGet{{}, "/tmp/dl"})));
    // Requests are read in the order they were sent, so the listing serves as a marker: had the
    // empty path sent anything, that transaction would be read here in its place.
    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("pub"), 2})));
    auto next = client->ReadTransaction();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Type(), hl::TRAN_FILE_LIST);
}

TEST_F(EngineTest, FolderUploadAnnouncesTheWalkAndItsGrantCarriesIt)
{
    // mkdtemp writes the final name over the XXXXXX in place, so it needs a mutable string; from
    // then on `made` is the real directory.
    std::string made = (std::filesystem::temp_directory_path() / "kob-folderput-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(made.data()));
    const std::filesystem::path root = std::filesystem::path(made) / "Music";
    std::filesystem::create_directories(root / "sub");
    // Each stream is a temporary that closes at the end of its statement, so the 5 and 2 bytes are
    // written out before the upload is posted.
    std::ofstream(root / "sub" / "a.txt") << "alpha";
    std::ofstream(root / "b.txt") << "be";
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(
        MSG_FOLDER_PUT, hl::FolderPut{WirePathOf("Uploads\\Music"), root.string()})));
    auto put = client->ReadTransaction();
    ASSERT_TRUE(put);
    EXPECT_EQ(put->Type(), hl::TRAN_FOLDER_PUT);
    const auto fields = put->Fields();
    EXPECT_EQ(fields.Text(hl::FIELD_FILE_NAME), "Music");
    // Counted are sub, sub/a.txt and b.txt; the root folder itself is not an item.
    EXPECT_EQ(fields.Integer(hl::FIELD_FOLDER_ITEM_COUNT), 3u);
    // The two files' objects: the head around each name, and the data.
    EXPECT_EQ(fields.Integer(hl::FIELD_TRANSFER_SIZE),
              hl::UploadObjectSize(5, 5) + hl::UploadObjectSize(5, 2));
    // The reply gives neither size nor item count, so the values checked in the grant below can
    // only come from the engine's own walk.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(put->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x1234)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 1)));
    auto posted = h.Tasks().Next(MSG_FOLDER_UPLOAD_GRANTED);
    ASSERT_TRUE(posted);
    const auto grant = BodyOf<hl::TransferGrant>(*posted);
    EXPECT_EQ(grant.kind, hl::GrantKind::FolderUpload);
    EXPECT_EQ(grant.ref, 0x1234u);
    EXPECT_EQ(grant.queue, 1u);
    EXPECT_EQ(grant.items, 3u);
    EXPECT_EQ(grant.transferSize, hl::UploadObjectSize(5, 5) + hl::UploadObjectSize(5, 2));
    EXPECT_EQ(grant.localPath, root.string());
    const auto& entries = grant.entries;
    ASSERT_EQ(entries.size(), 3u);
    // b.txt comes before sub although sub was created first, and the folder comes before the file
    // it holds. Levels are the path parts below the root, one string for each.
    EXPECT_EQ(entries[0].levels, std::vector<std::string>{"b.txt"});
    EXPECT_EQ(entries[1].levels, std::vector<std::string>{"sub"});
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[2].levels, (std::vector<std::string>{"sub", "a.txt"}));
    EXPECT_EQ(entries[2].size, 5u);

    // A folder that cannot be opened says so, and nothing goes out.
    ASSERT_TRUE(h.Post(kit::Message::Of(
        MSG_FOLDER_PUT, hl::FolderPut{WirePathOf("Uploads\\Gone"), (root / "gone").string()})));
    EXPECT_TRUE(h.App().Next(kit::kAlertRequest));
    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_FILE_LIST_REQUEST, hl::FileListRequest{WirePathOf("pub"), 2})));
    auto next = client->ReadTransaction();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Type(), hl::TRAN_FILE_LIST);
    std::filesystem::remove_all(made);
}

}  // namespace
