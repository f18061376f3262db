// The folder download request byte for byte and its grant with the item count.

#include "RequestTable.h"

namespace {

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
    EXPECT_EQ(uint16_t(grant->GetInt16("port")), server.Port());
    EXPECT_TRUE(grant->GetBool("download"));
    EXPECT_EQ(h.Tasks().Count(MSG_DOWNLOAD_GRANTED), 0u);

    // The root names no folder: nothing goes out before the listing asked for next.
    ASSERT_TRUE(h.Post(Command(MSG_FOLDER_GET, [](kit::Message& m) {
        m.AddString("remotepath", "");
        m.AddString("localpath", "/tmp/dl");
    })));
    ASSERT_TRUE(h.Post(Command(H_FILE_LIST_REQUEST, [](kit::Message& m) {
        m.AddString("path", "pub");
        m.AddInt32("index", 2);
    })));
    auto next = client->ReadTransaction();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Type(), hl::TRAN_FILE_LIST);
}

}  // namespace
