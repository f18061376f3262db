// What the server says about the user and to everyone: access bits (354), broadcasts (355),
// action lines (chat option 1).

#include "EngineTestHelpers.h"

#include "engine/AccessBits.h"

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(AccessBits, BitZeroIsTheTopBitOfTheFirstByte)
{
    // Download (2), send chat (10), disconnect users (22), private messages (40).
    const auto access = AccessBits::FromField(Hex("20 20 02 00 00 80 00 00"));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->Word(), 0x2020020000800000u);
    for (int bit = 0; bit < AccessBits::kBitCount; ++bit) {
        const bool set = bit == 2 || bit == 10 || bit == 22 || bit == 40;
        EXPECT_EQ(access->Allows(AccessBits::Bit(bit)), set) << "bit " << bit;
    }
    EXPECT_EQ(access->WhyNot(AccessBits::DisconnectUser), "");
    EXPECT_EQ(access->WhyNot(AccessBits::UploadFile),
              "The server does not allow you to upload files.");
    EXPECT_EQ(access->With(AccessBits::UploadFile, true).With(AccessBits::DownloadFile, false),
              AccessBits(0x4020020000800000u));
    // Only a whole 64-bit field says anything.
    EXPECT_FALSE(AccessBits::FromField(Hex("FF FF FF FF")));
    EXPECT_FALSE(AccessBits::FromField(Hex("FF FF FF FF FF FF FF FF FF")));
    EXPECT_TRUE(AccessBits::All().Allows(AccessBits::NewsDeleteFolder));
}

// The numbers both servers people run today give each right: a bit read from the wrong place
// greys out a command the user may use, or offers one the server refuses.
TEST(AccessBits, EveryNamedBitIsWhereTheServersPutIt)
{
    const std::pair<AccessBits::Bit, int> table[] = {
        {AccessBits::DeleteFile, 0},
        {AccessBits::UploadFile, 1},
        {AccessBits::DownloadFile, 2},
        {AccessBits::RenameFile, 3},
        {AccessBits::MoveFile, 4},
        {AccessBits::CreateFolder, 5},
        {AccessBits::DeleteFolder, 6},
        {AccessBits::RenameFolder, 7},
        {AccessBits::MoveFolder, 8},
        {AccessBits::ReadChat, 9},
        {AccessBits::SendChat, 10},
        {AccessBits::OpenChat, 11},
        {AccessBits::CloseChat, 12},
        {AccessBits::ShowInList, 13},
        {AccessBits::CreateUser, 14},
        {AccessBits::DeleteUser, 15},
        {AccessBits::OpenUser, 16},
        {AccessBits::ModifyUser, 17},
        {AccessBits::ChangeOwnPassword, 18},
        {AccessBits::NewsReadArticle, 20},
        {AccessBits::NewsPostArticle, 21},
        {AccessBits::DisconnectUser, 22},
        {AccessBits::CannotBeDisconnected, 23},
        {AccessBits::GetClientInfo, 24},
        {AccessBits::UploadAnywhere, 25},
        {AccessBits::AnyName, 26},
        {AccessBits::NoAgreement, 27},
        {AccessBits::SetFileComment, 28},
        {AccessBits::SetFolderComment, 29},
        {AccessBits::ViewDropBoxes, 30},
        {AccessBits::MakeAlias, 31},
        {AccessBits::Broadcast, 32},
        {AccessBits::NewsDeleteArticle, 33},
        {AccessBits::NewsCreateCategory, 34},
        {AccessBits::NewsDeleteCategory, 35},
        {AccessBits::NewsCreateFolder, 36},
        {AccessBits::NewsDeleteFolder, 37},
        {AccessBits::SendMessage, 40},
    };
    for (const auto& [bit, number] : table) {
        EXPECT_EQ(int(bit), number) << AccessBits::Name(bit);
        // The bit as it stands in the 8 bytes of field 110.
        std::vector<uint8_t> field(8, 0);
        field[number / 8] = uint8_t(0x80 >> (number % 8));
        const auto access = AccessBits::FromField(field);
        ASSERT_TRUE(access);
        EXPECT_TRUE(access->Allows(bit)) << AccessBits::Name(bit);
    }
    // A guest as mobius sends it (download, upload, chat, private chat, news, user info and
    // private messages): the send-message right is there.
    const auto guest = AccessBits::FromField(Hex("60 70 0C 80 00 80 00 00"));
    ASSERT_TRUE(guest);
    EXPECT_TRUE(guest->Allows(AccessBits::SendMessage));
    EXPECT_TRUE(guest->Allows(AccessBits::GetClientInfo));
    EXPECT_FALSE(guest->Allows(AccessBits::DisconnectUser));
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
    EXPECT_EQ(BodyOf<hl::UserAccess>(*posted).access, 0x6000100000000001u);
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
    const auto said = BodyOf<hl::ServerMessage>(*message);
    EXPECT_EQ(said.text, "Server restarts at noon.");
    EXPECT_TRUE(said.broadcast);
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
    const auto action = BodyOf<hl::ChatReceived>(*chat);
    EXPECT_EQ(action.text, "waves");
    EXPECT_TRUE(action.emote);
    EXPECT_EQ(action.senderId, 40000);
    EXPECT_FALSE(action.senderNick);
    // An ordinary line says nothing of the sort.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_USER_ID, 5)
                                 .AddText(hl::FIELD_DATA, "plain")));
    chat = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(chat);
    const auto plain = BodyOf<hl::ChatReceived>(*chat);
    EXPECT_FALSE(plain.emote);
    EXPECT_FALSE(plain.senderId);
}

}  // namespace
