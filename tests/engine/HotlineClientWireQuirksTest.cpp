// What real servers do to the framing of their transactions: a data size that disagrees with
// the total size, and transactions that arrive cut into several reads.

#include "EngineTestHelpers.h"

namespace {

TEST_F(EngineTest, TransactionsAreFramedByTheirTotalSizeWhateverTheDataSizeSays)
{
    LogIn();
    for (uint32_t dataSize : {0u, 3u, 0xFFFFu}) {
        SCOPED_TRACE(dataSize);
        const std::string text = "size " + std::to_string(dataSize);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                     .AddText(hl::FIELD_DATA, text)
                                     .SetDataSize(dataSize)));
        auto chat = h.App().Next(H_CHAT_RECEIVED);
        ASSERT_TRUE(chat);
        EXPECT_EQ(BodyOf<hl::ChatReceived>(*chat).text, text);
    }
    Sentinel();
    EXPECT_TRUE(h.Engine().isConnected());
}

TEST_F(EngineTest, ATransactionCutIntoPiecesIsPutTogether)
{
    LogIn();
    // Inside the header, just after it, inside the field count, inside a field.
    for (size_t cut : {1u, 19u, 20u, 21u, 27u}) {
        SCOPED_TRACE(cut);
        client->SplitSends(cut);
        const std::string text = "cut at " + std::to_string(cut);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                     .AddText(hl::FIELD_DATA, text)));
        auto chat = h.App().Next(H_CHAT_RECEIVED);
        ASSERT_TRUE(chat);
        EXPECT_EQ(BodyOf<hl::ChatReceived>(*chat).text, text);
    }
}

}  // namespace
