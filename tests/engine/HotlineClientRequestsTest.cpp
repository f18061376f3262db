// The commands of the users and chat family, byte for byte as the server receives them.

#include "EngineTestHelpers.h"
#include "TypedMessages.h"
#include "engine/NewsMessages.h"
#include "engine/PrivateChatMessages.h"

#include "store/TextUtils.h"

#include <string>

namespace {

// Expected bytes with the transaction id of the received copy put in, which the table cannot
// know in advance.
hl::Bytes WithId(hl::Bytes expected, uint32_t id)
{
    expected[4] = uint8_t(id >> 24);
    expected[5] = uint8_t(id >> 16);
    expected[6] = uint8_t(id >> 8);
    expected[7] = uint8_t(id);
    return expected;
}

TEST_F(EngineTest, CommandsBecomeTheirExactRequests)
{
    struct Case {
        const char* name;
        kit::Message command;
        hl::Bytes expected;  // id left as 0
    };
    const Case cases[] = {
        {"kick: the user id in 2 bytes", kit::Message::Of(H_KICK_USER, hl::UserTarget{5}),
         Hex("0000006E 00000000 00000000 00000008 00000008 0001 0067 0002 0005")},
        {"kick by window request", kit::Message::Of(MSG_KICK_USER, hl::UserTarget{5}),
         Hex("0000006E 00000000 00000000 00000008 00000008 0001 0067 0002 0005")},
        {"ban", kit::Message::Of(H_BAN_USER, hl::UserTarget{5}),
         Hex("0000006E 00000000 00000000 0000000E 0000000E 0002 0071 0002 0001"
             "0067 0002 0005")},
        {"message: the user id in 2 bytes",
         kit::Message::Of(H_SEND_MESSAGE, hl::SendPrivateMessage{5, "hi"}),
         Hex("0000006C 00000000 00000000 0000000E 0000000E 0002 0067 0002 0005 0065 0002 6869")},
        {"chat", kit::Message::Of(H_SEND_CHAT, hl::SendChat{"hello", false}),
         Hex("00000069 00000000 00000000 0000000B 0000000B 0001 0065 0005 68656C6C6F")},
        {"an action line: chat option 1 first",
         kit::Message::Of(H_SEND_CHAT, hl::SendChat{"waves", true}),
         Hex("00000069 00000000 00000000 00000011 00000011 0002 006D 0002 0001"
             "0065 0005 7761766573")},
        {"nick and icon on a later server: with the options",
         kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{"Bob", 130}),
         Hex("00000130 00000000 00000000 00000015 00000015 0003 0066 0003 426F62"
             "0068 0002 0082 0071 0002 0000")},
        {"file list of a folder",
         kit::Message::Of(H_FILE_LIST_REQUEST,
                          hl::FileListRequest{testing_support::WirePathOf("Uploads\\Music"), 0}),
         Hex("000000C8 00000000 00000000 0000001A 0000001A 0001 00CA 0014 0002"
             "0000 07 55706C6F616473 0000 05 4D75736963")},
    };

    LogIn();
    // A code the engine does not know changes nothing and sends nothing.
    ASSERT_TRUE(h.Post(kit::Message(0x9999)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(c.command));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        EXPECT_EQ(ToHex(request->bytes), ToHex(WithId(c.expected, request->Id())));
    }
    EXPECT_TRUE(client->ExpectSilence(50ms));
}

TEST_F(EngineTest, NickChangeIsSentInTheWireEncoding)
{
    h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("Shift-JIS"));
    LogIn();
    // Two Japanese characters in UTF-8.
    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{"\xE6\x97\xA5\xE6\x9C\xAC", 130})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    // Two bytes each in Shift_JIS: field 102 is 4 bytes long, the body 2 + 8 + 6 + 6.
    EXPECT_EQ(ToHex(request->bytes),
              ToHex(WithId(Hex("00000130 00000000 00000000 00000016 00000016 0003"
                               "0066 0004 93FA 967B 0068 0002 0082 0071 0002 0000"),
                           request->Id())));
}

// One real server ends the session on a request over 65,536 bytes: the longest text of each
// kind makes exactly that, one byte more is refused with its limit, and nothing is cut.
TEST_F(EngineTest, RequestsOverTheSizeLimitAreRefusedNotCut)
{
    struct Case {
        const char* name;
        uint32_t what;
        size_t limit;
        std::string alert;
    };
    const Case cases[] = {
        {"chat", H_SEND_CHAT, 65510, "The chat text is too long to send"},
        {"news", H_POST_NEWS, 65510, "The news text is too long to send"},
        {"message", H_SEND_MESSAGE, 65504, "The message is too long to send"},
        {"private chat", H_SEND_PRVCHAT, 65502, "The chat text is too long to send"},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = [&c](size_t size) {
            const std::string text(size, 'a');
            if (c.what == H_SEND_CHAT) return kit::Message::Of(c.what, hl::SendChat{text, false});
            if (c.what == H_SEND_MESSAGE)
                return kit::Message::Of(c.what, hl::SendPrivateMessage{5, text});
            if (c.what == H_POST_NEWS) return kit::Message::Of(c.what, hl::NewsPost{text});
            return kit::Message::Of(c.what, hl::PrivateChatSend{7, text});
        };
        ASSERT_TRUE(h.Post(command(c.limit + 1)));
        ExpectAlert("Error", c.alert + ": " + std::to_string(c.limit + 1) + " bytes, at most " +
                                 std::to_string(c.limit) + " go in one request.");
        ASSERT_TRUE(h.Post(command(c.limit)));
        auto request = client->ReadTransaction();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->bytes.size(), hl::kMaxRequestSize);
        EXPECT_EQ(request->Fields().Text(hl::FIELD_DATA).size(), c.limit)
            << "the refused text went out in part";
    }
}

}  // namespace
