// What the server sends, turned into events: users, chat, messages, the agreement, user
// information, failed replies, and the ways a connection ends.

#include "EngineTestHelpers.h"
#include "TypedMessages.h"

#include <future>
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
    const std::vector<hl::User> expected = {
        {12, 128, 0, "Ada"},
        {3, 191, 3, k40.substr(0, 31)},
        {0xFFFF, 0x8001, 2, ""},
    };
    auto added = h.Main().Next(H_USER_ADDED);
    ASSERT_TRUE(added);
    EXPECT_EQ(BodyOf<hl::UserList>(*added).users, expected);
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
    EXPECT_EQ(BodyOf<hl::UserChanged>(*changed).user, (hl::User{7, 130, 2, k40.substr(0, 31)}));
    changed = h.App().Next(H_USER_CHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(BodyOf<hl::UserChanged>(*changed).user, (hl::User{8, 0, 0, ""}));

    auto removed = h.Main().Next(H_USER_REMOVED);
    ASSERT_TRUE(removed);
    EXPECT_EQ(BodyOf<hl::UserLeft>(*removed).userId, 7);
}

TEST_F(EngineTest, ChatGoesToThePublicOrThePrivateChatAndEmptyLinesNowhere)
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
    // No text: nothing to show.
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddInt32(hl::FIELD_CHAT_REF, 7)));
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, "")));
    Sentinel("end");

    EXPECT_EQ(AppCodesSince(start),
              (std::vector<uint32_t>{H_CHAT_RECEIVED, H_PRVCHAT_TEXT_RECEIVED,
                                     H_PRVCHAT_TEXT_RECEIVED, H_CHAT_RECEIVED}));
    const auto all = h.App().All();
    const auto hi = BodyOf<hl::ChatReceived>(all[start]);
    EXPECT_EQ(hi.text, "hi");
    EXPECT_EQ(hi.room, 0u);
    EXPECT_FALSE(hi.emote);
    const auto psst = BodyOf<hl::ChatReceived>(all[start + 1]);
    EXPECT_EQ(psst.text, "psst");
    EXPECT_EQ(psst.room, 7u);
    EXPECT_EQ(BodyOf<hl::ChatReceived>(all[start + 2]).room, 5u);
}

// A flood waits in the connection while the windows are behind, not in memory before them;
// nothing of it is lost, and a close is not held up by the wait.
TEST_F(EngineTest, ReadingWaitsWhileTheWindowsAreBehindAndLosesNothing)
{
    LogIn();
    h.Main().SetWaiting(1000000);
    // A wait for data that began before (it takes 50 ms at most) has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(
            client->Send(Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, text)));
    }
    EXPECT_FALSE(h.App().Next(H_CHAT_RECEIVED, std::chrono::milliseconds(300)))
        << "read while the windows were behind";
    h.Main().SetWaiting(0);
    for (const char* text : {"one", "two", "three"}) {
        const auto chat = h.App().Next(H_CHAT_RECEIVED);
        ASSERT_TRUE(chat);
        EXPECT_EQ(BodyOf<hl::ChatReceived>(*chat).text, text);
    }

    h.Main().SetWaiting(1000000);
    const auto start = std::chrono::steady_clock::now();
    auto closing = std::async(std::launch::async, [this] { h.Engine().Close(); });
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "Close hung";
    EXPECT_TRUE(client->WaitForClientClose());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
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

    EXPECT_EQ(AppCodesSince(start), (std::vector<uint32_t>{H_MESSAGE_RECEIVED, H_SEND_CHAT,
                                                           H_SEND_CHAT, H_CHAT_RECEIVED}));
    const auto all = h.App().All();
    const auto message = BodyOf<hl::PrivateMessage>(all[start]);
    EXPECT_EQ(message.text, "yo");
    EXPECT_EQ(message.senderNick, k40.substr(0, 31));
    EXPECT_EQ(message.senderId, 5);
    const auto server = BodyOf<hl::ServerMessage>(all[start + 1]);
    EXPECT_EQ(server.text, "Shutdown at noon");
    EXPECT_FALSE(server.broadcast);
}

TEST_F(EngineTest, AgreementPostsEveryNonEmptyText)
{
    LogIn();
    ASSERT_TRUE(client->Send(Unsolicited(hl::TRAN_AGREEMENT)
                                 .AddText(hl::FIELD_DATA, "Be kind.\rNo spam.")
                                 .AddText(hl::FIELD_DATA, "")));
    auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
    ASSERT_TRUE(agreement);
    // Its returns are line feeds by then.
    EXPECT_EQ(BodyOf<hl::AgreementReceived>(*agreement).text, "Be kind.\nNo spam.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_AGREEMENT_RECEIVED), 1u);
    EXPECT_TRUE(client->ExpectSilence(50ms)) << "the agreement needs no answer";
}

TEST_F(EngineTest, UserInformationTurnsCarriageReturnsIntoLineFeeds)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{5})));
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
    const auto said = BodyOf<hl::UserInfoReceived>(*info);
    EXPECT_EQ(said.info, "Nick: Bob\nIcon: 128\n" + longInfo);
    EXPECT_EQ(said.nick, k40.substr(0, 31));

    using testing_support::BodyOf;
    auto added = h.Tasks().Next(MSG_TASK_ADD);
    while (added && BodyOf<hl::TaskAdd>(*added).task != 6) added = h.Tasks().Next(MSG_TASK_ADD);
    ASSERT_TRUE(added);
    EXPECT_EQ(BodyOf<hl::TaskAdd>(*added).label, "Getting user information ...");
    EXPECT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE, 4));  // connect, login, list, info
}

TEST_F(EngineTest, FailedReplyShowsTheErrorTextAndPostsNoEvent)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{99})));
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
        rowRemoved |= m.what == MSG_TASK_REMOVE && testing_support::TaskOf(m) == request->Id();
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
    ASSERT_TRUE(h.Post(
        kit::Message::Of(H_FILE_LIST_REQUEST,
                         hl::FileListRequest{testing_support::WirePathOf("Uploads\\Music"), 5})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Type(), hl::TRAN_FILE_LIST);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(request->Id(), 2)
            .AddBytes(hl::FIELD_FOLDER_ENTRY, Hex("66 6C 64 72 00 00 00 00 00 00 00 03 00 00 00 00"
                                                  "00 00 00 05 4D 75 73 69 63"))));
    auto posted = h.App().Next(H_FILE_LIST_RECEIVED);
    ASSERT_TRUE(posted);
    const auto listing = testing_support::BodyOf<hl::FileList>(*posted);
    EXPECT_EQ(listing.index, 5);
    EXPECT_FALSE(listing.dated);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].type, "fldr");
    EXPECT_EQ(listing.entries[0].name.text, "Music");
    EXPECT_EQ(listing.entries[0].size, 3u);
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
    EXPECT_EQ(BodyOf<hl::ChatReceived>(*chat).text, "hi");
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
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{5})));
    auto info = client->ReadTransaction();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->Id(), 6u);  // never answered

    LogIn();  // ids start at 1 again
    ASSERT_TRUE(h.Post(kit::Message::Of(H_KICK_USER, hl::UserTarget{9})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_EQ(request->Id(), 6u);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(6).AddText(hl::FIELD_DATA, "x")));
    Sentinel();
    EXPECT_EQ(h.App().Count(H_USER_INFO_RECEIVED), 0u)
        << "the old information request took the kick's reply";
}

}  // namespace
