// What the server sends, turned into events: users, chat, messages, the agreement, user
// information, failed replies, and the ways a connection ends.

#include "EngineTestHelpers.h"

#include <string>
#include <thread>

namespace {

using Builder = kobtest::WireBuilder;

Builder Unsolicited(uint16_t type)
{
    return FakeHotlineConnection::Unsolicited(type);
}

const std::string k40 = "0123456789012345678901234567890123456789";

TEST_F(EngineTest, UserListArrivesAsOneMessageInReplyOrderWithNicksCutTo31Bytes)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {
        FakeHotlineConnection::UserEntry(12, 128, 0, "Ada"),
        FakeHotlineConnection::UserEntry(3, 191, 3, k40),
        FakeHotlineConnection::UserEntry(0xFFFF, 0x8001, 2, ""),
    };
    LogIn(script);
    struct Expected {
        int16_t sock, icon, color;
        std::string nick;
    };
    const Expected expected[] = {
        {12, 128, 0, "Ada"},
        {3, 191, 3, k40.substr(0, 31)},
        {-1, int16_t(0x8001), 2, ""},
    };
    auto added = h.Main().Next(H_USER_ADDED);
    ASSERT_TRUE(added);
    for (const char* name : {"sock", "icon", "color", "nick"})
        EXPECT_EQ(added->CountValues(name), 3u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(added->GetInt16("sock", 0, i), e.sock);
        EXPECT_EQ(added->GetInt16("icon", 0, i), e.icon);
        EXPECT_EQ(added->GetInt16("color", 0, i), e.color);
        EXPECT_EQ(added->GetString("nick", {}, i), e.nick);
    }
    Sentinel();
    EXPECT_EQ(h.Main().Count(H_USER_ADDED), 1u);
}

TEST_F(EngineTest, UserChangesAndLeavesGoToTheirTargets)
{
    LogIn();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_USER_CHANGED)
                                 .AddText(hl::FIELD_NICK, k40)
                                 .AddInt16(hl::FIELD_USER_ID, 7)
                                 .AddInt16(hl::FIELD_ICON, 130)
                                 .AddInt32(hl::FIELD_USER_FLAGS, 2)
                                 .AddInt16(hl::FIELD_CHAT_REF, 9)));
    // Without a nick the change reports an empty one.
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_USER_CHANGED).AddInt16(hl::FIELD_USER_ID, 8)));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_USER_LEAVE).AddInt16(hl::FIELD_USER_ID, 7)));

    auto changed = h.App().Next(H_USER_CHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetInt16("sock"), 7);
    EXPECT_EQ(changed->GetInt16("icon"), 130);
    EXPECT_EQ(changed->GetInt16("color"), 2);
    EXPECT_EQ(changed->GetString("nick"), k40.substr(0, 31));
    changed = h.App().Next(H_USER_CHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetInt16("sock"), 8);
    EXPECT_EQ(changed->GetString("nick", "absent"), "");

    auto removed = h.Main().Next(H_USER_REMOVED);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->GetInt16("sock"), 7);
}

TEST_F(EngineTest, ChatGoesToThePublicOrThePrivateChatAndAlwaysSounds)
{
    LogIn();
    const size_t start = h.App().All().size();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, "hi")));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "psst")
                                 .AddInt32(hl::FIELD_CHAT_REF, 7)));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt16(hl::FIELD_CHAT_REF, 5)
                                 .AddText(hl::FIELD_DATA, "short ref")));
    // No text: only the sound.
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddInt32(hl::FIELD_CHAT_REF, 7)));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, "")));
    Sentinel("end");

    EXPECT_EQ(AppCodesSince(start),
              (std::vector<uint32_t>{SOUND_CHAT, H_CHAT_RECEIVED, SOUND_CHAT,
                                     H_PRVCHAT_TEXT_RECEIVED, SOUND_CHAT, H_PRVCHAT_TEXT_RECEIVED,
                                     SOUND_CHAT, SOUND_CHAT, SOUND_CHAT, H_CHAT_RECEIVED}));
    const auto all = h.App().All();
    EXPECT_EQ(all[start + 1].GetString("text"), "hi");
    EXPECT_FALSE(all[start + 1].HasField("pcref"));
    EXPECT_EQ(all[start + 3].GetString("text"), "psst");
    EXPECT_EQ(all[start + 3].GetInt32("pcref"), 7);
    EXPECT_EQ(all[start + 5].GetInt32("pcref"), 5);
}

TEST_F(EngineTest, MessagesFromUsersAndFromTheServer)
{
    LogIn();
    const size_t start = h.App().All().size();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "yo")
                                 .AddText(hl::FIELD_NICK, k40)
                                 .AddInt16(hl::FIELD_USER_ID, 5)
                                 .AddInt16(hl::FIELD_ICON, 128)));
    // Sender id 0, or none at all: the server itself.
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "Shutdown at noon")
                                 .AddInt16(hl::FIELD_USER_ID, 0)));
    ASSERT_TRUE(client->Send(
        Unsolicited(hl::TRAN_MESSAGE_RECEIVED).AddText(hl::FIELD_DATA, "Also from the server")));
    ASSERT_TRUE(
        client->Send(Unsolicited(hl::TRAN_MESSAGE_RECEIVED).AddInt16(hl::FIELD_USER_ID, 5)));
    Sentinel();

    EXPECT_EQ(AppCodesSince(start),
              (std::vector<uint32_t>{H_MESSAGE_RECEIVED, H_SEND_CHAT, H_SEND_CHAT, SOUND_CHAT,
                                     H_CHAT_RECEIVED}));
    const auto all = h.App().All();
    const kit::Message& message = all[start];
    EXPECT_EQ(message.GetString("text"), "yo");
    EXPECT_EQ(message.GetString("nick"), k40.substr(0, 31));
    int32_t sock = 0;
    EXPECT_TRUE(message.FindInt32("sock", &sock)) << "sock is an int32 here";
    EXPECT_EQ(sock, 5);
    EXPECT_EQ(all[start + 1].GetString("text"), "Shutdown at noon");
    EXPECT_FALSE(all[start + 1].HasField("sock"));
}

TEST_F(EngineTest, AgreementPostsEveryNonEmptyText)
{
    LogIn();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_AGREEMENT)
                                 .AddText(hl::FIELD_DATA, "Be kind.\rNo spam.")
                                 .AddText(hl::FIELD_DATA, "")));
    auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
    ASSERT_TRUE(agreement);
    // Passed on as the server's bytes: the window converts.
    EXPECT_EQ(agreement->GetString("text"), "Be kind.\rNo spam.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_AGREEMENT_RECEIVED), 1u);
    EXPECT_TRUE(client->ExpectSilence(50ms)) << "the agreement needs no answer";
}

TEST_F(EngineTest, UserInformationTurnsCarriageReturnsIntoLineFeeds)
{
    LogIn();
    kit::Message ask(MSG_USER_GET_INFO);
    ask.AddInt32("sock", 5);
    ASSERT_TRUE(h.Post(ask));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    EXPECT_EQ(ToHex(request->bytes),
              ToHex(Hex("0000012F 00000006 00000000 00000008 00000008 0001 0067 0002 0005")));

    const std::string longInfo(5000, 'x');  // longer than any fixed buffer would hold
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(6)
                                 .AddText(hl::FIELD_DATA, "Nick: Bob\rIcon: 128\r\n" + longInfo)
                                 .AddText(hl::FIELD_NICK, k40)));
    auto info = h.App().Next(H_USER_INFO_RECEIVED);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetString("info"), "Nick: Bob\nIcon: 128\n" + longInfo);
    EXPECT_EQ(info->GetString("nick"), k40.substr(0, 31));

    auto added = h.Tasks().Next(MSG_TASK_ADD);
    while (added && added->GetInt32("task") != 6) added = h.Tasks().Next(MSG_TASK_ADD);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetString("label"), "Getting user information ...");
    EXPECT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE, 4));  // connect, login, list, info
}

TEST_F(EngineTest, FailedReplyShowsTheErrorTextAndPostsNoEvent)
{
    LogIn();
    kit::Message ask(MSG_USER_GET_INFO);
    ask.AddInt32("sock", 99);
    ASSERT_TRUE(h.Post(ask));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id(), 1)
                                 .AddText(hl::FIELD_ERROR_TEXT, "No such user.")
                                 .AddText(hl::FIELD_DATA, "ignored")));
    ExpectAlert("Error", "No such user.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_USER_INFO_RECEIVED), 0u);
    bool rowRemoved = false;
    for (const auto& m : h.Tasks().All()) {
        rowRemoved |= m.what == MSG_TASK_REMOVE && m.GetInt32("task") == int32_t(request->Id());
    }
    EXPECT_TRUE(rowRemoved);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);

    // A refusal without a text shows nothing; so does one to a request that waits for nothing.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(77, 1)));
    Sentinel("second");
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u);
}

TEST_F(EngineTest, ErrorCodesOtherThanOneCountAsSuccess)
{
    LogIn();
    kit::Message list(H_FILE_LIST_REQUEST);
    list.AddString("path", "Uploads\\Music");
    list.AddInt32("index", 5);
    ASSERT_TRUE(h.Post(list));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Type(), hl::TRAN_FILE_LIST);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(request->Id(), 2)
            .AddBytes(hl::FIELD_FOLDER_ENTRY, Hex("66 6C 64 72 00 00 00 00 00 00 00 03 00 00 00 00"
                                                  "00 00 00 05 4D 75 73 69 63"))));
    auto listing = h.App().Next(H_FILE_LIST_RECEIVED);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->GetInt32("index"), 5);
    EXPECT_EQ(listing->GetString("type"), "fldr");
    EXPECT_EQ(listing->GetString("name"), "Music");
    EXPECT_EQ(listing->GetInt32("size"), 3);
    EXPECT_FALSE(listing->HasField("modified"));
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
}

TEST_F(EngineTest, ModeAnswerMarksTheExtendedServerAndARefusalStaysSilent)
{
    FakeHotlineConnection::LoginScript script;
    LogIn(script);  // the fake server refuses the mode request like an ordinary server
    Sentinel();
    EXPECT_FALSE(h.Engine().IsKobaltrineMode());
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);

    script.kobaltrineMode = true;
    LogIn(script);
    Sentinel();
    EXPECT_TRUE(h.Engine().IsKobaltrineMode());
}

TEST_F(EngineTest, UnknownAndIgnoredTransactionsAreReadToTheirEnd)
{
    LogIn();
    hl::Bytes unknown = Hex("00000999 00000000 00000000 00000066 00000066 0001");
    unknown.resize(unknown.size() + 100, 0x5A);
    ASSERT_TRUE(client->Send(unknown));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_SELF_INFO).AddText(hl::FIELD_DATA, "me")));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_BROADCAST).AddText(hl::FIELD_DATA, "all")));
    // A body whose last field runs past its end: the fields before it stand.
    ASSERT_TRUE(
        client->Send(Hex("0000006A 00000000 00000000 0000000E 0000000E 0002"
                         "0065 0002 6869 0072 0064 0000")));
    auto chat = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->GetString("text"), "hi");
    Sentinel();
    EXPECT_TRUE(h.Engine().isConnected());
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
}

TEST_F(EngineTest, DisconnectMessageShowsItsTextAndEndsTheConnection)
{
    LogIn();
    h.Main().Clear();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_SERVER_QUIT).AddText(hl::FIELD_DATA, "Bye")));
    ExpectAlert("Message", "Server will stop services\nBye");
    EXPECT_TRUE(h.Main().Next(MSG_REMOVE_ALL_USERS));
    EXPECT_TRUE(client->WaitForClientClose());
    EXPECT_TRUE(EngineLetGo());
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u) << "our close added an alert of its own";
}

TEST_F(EngineTest, LostConnectionsAlertEmptyTheListsAndLeaveTheEngineUsable)
{
    struct Case {
        const char* name;
        void (*end)(FakeHotlineConnection&);
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {"server closes", [](FakeHotlineConnection& c) { c.Close(); }, "Connection was closed...",
         "Server was stopped or you were kicked."},
        {"connection reset", [](FakeHotlineConnection& c) { c.Break(); }, "",
         "Connection was closed\nConnection reset by peer Type: 104"},
        {"oversized header",
         [](FakeHotlineConnection& c) {
             hl::Bytes header = Hex("0000006A 00000000 00000000");
             hl::PutU32(header, hl::kMaxTransactionBody + 3);
             hl::PutU32(header, hl::kMaxTransactionBody + 3);
             hl::PutU16(header, 1);
             c.Send(header);
         },
         "Connection was closed...",
         "The server sent a transaction of " + std::to_string(hl::kMaxTransactionBody + 3) +
             " bytes, more than the " + std::to_string(hl::kMaxTransactionBody) +
             " this program accepts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn();
        h.Main().Clear();
        h.Tasks().Clear();
        c.end(*client);
        auto alert = h.App().Next(kit::kAlertRequest);
        ASSERT_TRUE(alert);
        EXPECT_EQ(kit::AlertOf(*alert).title, c.title);
        EXPECT_EQ(kit::AlertOf(*alert).text, c.text);
        EXPECT_EQ(int32_t(kit::AlertOf(*alert).kind), int32_t(kit::AlertKind::Stop));
        EXPECT_TRUE(kit::AlertOf(*alert).beep);
        EXPECT_TRUE(h.Main().Next(MSG_REMOVE_ALL_USERS));
        EXPECT_TRUE(h.Tasks().Next(MSG_TASK_REMOVE_ALL));
        EXPECT_FALSE(h.Engine().isConnected());
        EXPECT_TRUE(client->WaitForClientClose());
    }
    // The engine goes on: a new connection logs in as before.
    LogIn();
    Sentinel();
}

TEST_F(EngineTest, RepliesOfAnEarlierConnectionFindNothingToAnswer)
{
    LogIn();
    kit::Message ask(MSG_USER_GET_INFO);
    ask.AddInt32("sock", 5);
    ASSERT_TRUE(h.Post(ask));
    auto info = client->ReadTransaction();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->Id(), 6u);  // never answered

    LogIn();  // ids start at 1 again
    kit::Message kick(H_KICK_USER);
    kick.AddInt32("sock", 9);
    ASSERT_TRUE(h.Post(kick));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_EQ(request->Id(), 6u);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(6).AddText(hl::FIELD_DATA, "x")));
    Sentinel();
    EXPECT_EQ(h.App().Count(H_USER_INFO_RECEIVED), 0u)
        << "the old information request took the kick's reply";
}

}  // namespace
