// What the server says about the user and to everyone: access bits (354), broadcasts (355),
// action lines (chat option 1).

#include "EngineTestHelpers.h"

#include "engine/AccessBits.h"

#include <string>

namespace {

TEST(AccessBits, BitZeroIsTheTopBitOfTheFirstByte)
{
    // Download (2), send chat (10), private messages (19), disconnect users (22).
    const auto access = AccessBits::FromField(Hex("20 20 12 00 00 00 00 00"));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->Word(), 0x2020120000000000u);
    for (int bit = 0; bit < AccessBits::kBitCount; ++bit) {
        const bool set = bit == 2 || bit == 10 || bit == 19 || bit == 22;
        EXPECT_EQ(access->Allows(AccessBits::Bit(bit)), set) << "bit " << bit;
    }
    EXPECT_EQ(access->WhyNot(AccessBits::DisconnectUser), "");
    EXPECT_EQ(access->WhyNot(AccessBits::UploadFile),
              "The server does not allow you to upload files.");
    EXPECT_EQ(access->With(AccessBits::UploadFile, true).With(AccessBits::DownloadFile, false),
              AccessBits(0x4020120000000000u));
    // Only a whole 64-bit field says anything.
    EXPECT_FALSE(AccessBits::FromField(Hex("FF FF FF FF")));
    EXPECT_FALSE(AccessBits::FromField(Hex("FF FF FF FF FF FF FF FF FF")));
    EXPECT_TRUE(AccessBits::All().Allows(AccessBits::NewsDeleteFolder));
}

TEST_F(EngineTest, TheAccessBitsOfTheServerAreKeptAndPosted)
{
    LogIn();
    EXPECT_FALSE(h.Engine().Access()) << "no 354 yet: nothing is known";
    // A short field is not taken as a refusal of everything.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                                 .AddBytes(hl::FIELD_USER_ACCESS, Hex("00 00"))));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                                 .AddBytes(hl::FIELD_USER_ACCESS, Hex("60 00 10 00 00 00 00 01"))));
    auto posted = h.App().Next(MSG_USER_ACCESS);
    ASSERT_TRUE(posted);
    EXPECT_EQ(uint64_t(posted->GetInt64("access")), 0x6000100000000001u);
    Sentinel();
    EXPECT_EQ(h.App().Count(MSG_USER_ACCESS), 1u);
    ASSERT_TRUE(h.Engine().Access());
    EXPECT_FALSE(h.Engine().Access()->Allows(AccessBits::DisconnectUser));
    EXPECT_TRUE(h.Engine().Access()->Allows(AccessBits::UploadFile));
}

TEST_F(EngineTest, ABroadcastBecomesAnAdministratorMessage)
{
    LogIn();
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_BROADCAST)
                                 .AddText(hl::FIELD_DATA, "Server restarts at noon.")));
    auto message = h.App().Next(H_SEND_CHAT);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetString("text"), "Server restarts at noon.");
    EXPECT_TRUE(message->GetBool("broadcast"));
}

TEST_F(EngineTest, AChatWithOptionOneIsAnActionLine)
{
    LogIn();
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_CHAT_OPTIONS, hl::kChatOptionEmote)
                                 .AddInt16(hl::FIELD_USER_ID, 40000)
                                 .AddText(hl::FIELD_DATA, "waves")));
    auto chat = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->GetString("text"), "waves");
    EXPECT_TRUE(chat->GetBool("emote"));
    EXPECT_EQ(chat->GetInt32("sock"), 40000);
    EXPECT_FALSE(chat->HasField("nick"));
    // An ordinary line says nothing of the sort.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_USER_ID, 5)
                                 .AddText(hl::FIELD_DATA, "plain")));
    chat = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(chat);
    EXPECT_FALSE(chat->HasField("emote"));
    EXPECT_FALSE(chat->HasField("sock"));
}

}  // namespace
