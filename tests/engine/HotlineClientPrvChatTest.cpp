// Private chat rooms: creating one (its reply opens it, no join follows), the member list of a
// join with its topic, the other requests byte for byte, invitations with and without
// "refusechat", and the server's news of members and topics.

#include "FakeServerQuirks.h"
#include "RequestTable.h"

#include <string>

namespace {

const std::string k40 = "0123456789012345678901234567890123456789";

TEST_F(EngineTest, TheCreateReplyOpensTheRoomWithTheCreatorAndSendsNoJoin)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_CREATE, [](kit::Message& m) { m.AddInt32("sock", 12); })));
    auto create = client->ReadTransaction();
    ASSERT_TRUE(create);
    // The user id goes as a 2-byte field: a server drops the connection over a 4-byte one.
    EXPECT_EQ(ToHex(create->bytes),
              ToHex(WithId(Hex("00000070 00000000 00000000 00000008 00000008 0001"
                               "0067 0002 000C"),
                           create->Id())));
    // The reply names the room and the creator, as servers send it.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(create->Id())
                                 .AddInt16(hl::FIELD_USER_ID, 7)
                                 .AddInt16(hl::FIELD_ICON, 130)
                                 .AddInt16(hl::FIELD_USER_FLAGS, 2)
                                 .AddText(hl::FIELD_NICK, k40)
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x2A)));

    auto joined = h.App().Next(H_PRVCHAT_JOINED);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetInt32("pcref"), 0x2A);
    auto members = h.App().Next(H_PRVCHAT_USER_LIST);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->CountValues("pcref"), 1u);
    EXPECT_EQ(members->GetInt32("pcref"), 0x2A);
    EXPECT_EQ(members->GetInt16("sock"), 7);
    EXPECT_EQ(members->GetInt16("icon"), 130);
    EXPECT_EQ(members->GetInt16("color"), 2);
    EXPECT_EQ(members->GetString("nick"), k40.substr(0, 31));
    EXPECT_FALSE(members->HasField("topic"));
    // Already a member: a join would be refused ("You were not invited to this chat.").
    EXPECT_TRUE(client->ExpectSilence(100ms));
    Sentinel();
    EXPECT_EQ(h.App().Count(MSG_PRVCHAT_INVITATION), 0u);
    EXPECT_EQ(h.App().Count(SOUND_INVITATION), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ACreateReplyIsReadByFieldIdWhereverTheFieldsStand)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_CREATE, [](kit::Message& m) { m.AddInt32("sock", 12); })));
    auto create = client->ReadTransaction();
    ASSERT_TRUE(create);
    // mobius: the room, then the creator's nick ahead of the id, icon and flags.
    ASSERT_TRUE(client->Send(kobtest::MobiusChatCreateReply(create->Id(), 0x2A, "tester", 7, 130, 2)));
    auto members = h.App().Next(H_PRVCHAT_USER_LIST);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->CountValues("sock"), 1u);
    EXPECT_EQ(members->GetInt16("sock"), 7);
    EXPECT_EQ(members->GetInt16("icon"), 130);
    EXPECT_EQ(members->GetInt16("color"), 2);
    EXPECT_EQ(members->GetString("nick"), "tester") << "the creator's own row keeps its nick";
}

TEST_F(EngineTest, AJoinListsTheMembersAndTheTopic)
{
    LogIn();
    ASSERT_TRUE(
        h.Post(Command(H_PRVCHAT_JOIN, [](kit::Message& m) { m.AddInt32("pcref", 0x2A); })));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    auto joined = h.App().Next(H_PRVCHAT_JOINED);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetInt32("pcref"), 0x2A);

    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(join->Id())
            .AddText(hl::FIELD_CHAT_TOPIC, "Games")
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(12, 128, 0, "Ann"))
            .AddText(hl::FIELD_DATA, "ignored")
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(3, 191, 2, k40))
            .AddBytes(hl::FIELD_USER_ENTRY, Hex("0001 0002"))  // too short
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(1, 130, 1, "Me"))));
    auto members = h.App().Next(H_PRVCHAT_USER_LIST);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->CountValues("topic"), 1u);
    EXPECT_EQ(members->GetString("topic"), "Games");
    struct Member {
        int16_t sock, icon, color;
        std::string nick;
    };
    const Member expected[] = {
        {12, 128, 0, "Ann"}, {3, 191, 2, k40.substr(0, 31)}, {1, 130, 1, "Me"}};
    ASSERT_EQ(members->CountValues("pcref"), std::size(expected));
    ASSERT_EQ(members->CountValues("nick"), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(members->GetInt32("pcref", 0, i), 0x2A);
        EXPECT_EQ(members->GetInt16("sock", 0, i), expected[i].sock);
        EXPECT_EQ(members->GetInt16("icon", 0, i), expected[i].icon);
        EXPECT_EQ(members->GetInt16("color", 0, i), expected[i].color);
        EXPECT_EQ(members->GetString("nick", "", i), expected[i].nick);
    }
    Sentinel();
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ACreateReplyWithoutARoomOpensNothing)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_CREATE, [](kit::Message& m) { m.AddInt32("sock", 12); })));
    auto create = client->ReadTransaction();
    ASSERT_TRUE(create);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(create->Id())));
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_JOINED), 0u);
    EXPECT_EQ(h.App().Count(H_PRVCHAT_USER_LIST), 0u);
    EXPECT_TRUE(client->ExpectSilence(50ms));
}

TEST_F(EngineTest, PrivateChatCommandsBecomeTheirExactRequests)
{
    LogIn();
    ExpectRequests(
        h, *client,
        {
            {"invite user 9 into chat 5",
             Command(H_PRVCHAT_INVITE,
                     [](kit::Message& m) {
                         m.AddInt32("pcref", 5);
                         m.AddInt32("sock", 9);
                     }),
             Hex("00000071 00000000 00000000 00000010 00000010 0002"
                 "0072 0004 00000005 0067 0002 0009")},
            {"decline chat 7",
             Command(H_PRVCHAT_DECLINE, [](kit::Message& m) { m.AddInt32("pcref", 7); }),
             Hex("00000072 00000000 00000000 0000000A 0000000A 0001 0072 0004 00000007")},
            {"leave chat 7, the reference given as int16",
             Command(H_PRVCHAT_LEAVE, [](kit::Message& m) { m.AddInt16("pcref", 7); }),
             Hex("00000074 00000000 00000000 0000000A 0000000A 0001 0072 0004 00000007")},
            {"join chat 0x10000",
             Command(H_PRVCHAT_JOIN, [](kit::Message& m) { m.AddInt32("pcref", 0x10000); }),
             Hex("00000073 00000000 00000000 0000000A 0000000A 0001 0072 0004 00010000")},
            {"text hi in chat 5",
             Command(H_SEND_PRVCHAT,
                     [](kit::Message& m) {
                         m.AddString("text", "hi");
                         m.AddInt32("pcref", 5);
                     }),
             Hex("00000069 00000000 00000000 00000010 00000010 0002"
                 "0065 0002 6869 0072 0004 00000005")},
            {"topic of chat 5",
             Command(H_PRVCHAT_SET_TOPIC,
                     [](kit::Message& m) {
                         m.AddString("text", "Fun");
                         m.AddInt32("pcref", 5);
                     }),
             Hex("00000078 00000000 00000000 00000011 00000011 0002"
                 "0073 0003 46756E 0072 0004 00000005")},
            {"a topic command without text sends nothing",
             Command(H_PRVCHAT_SET_TOPIC, [](kit::Message& m) { m.AddInt32("pcref", 5); }),
             {}},
        });
    auto joined = h.App().Next(H_PRVCHAT_JOINED);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetInt32("pcref"), 0x10000);
}

TEST_F(EngineTest, AMemberListWithoutMembersStillNamesItsRoom)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_JOIN, [](kit::Message& m) { m.AddInt32("pcref", 9); })));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(join->Id()).AddText(hl::FIELD_CHAT_TOPIC, "Quiet")));
    auto members = h.App().Next(H_PRVCHAT_USER_LIST);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->CountValues("pcref"), 1u);
    EXPECT_EQ(members->GetInt32("pcref"), 9);
    EXPECT_EQ(members->CountValues("nick"), 0u);
    EXPECT_EQ(members->GetString("topic"), "Quiet");
}

TEST_F(EngineTest, InvitationsFollowRefusechat)
{
    LogIn();
    const auto invite = [] {
        return FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_INVITATION)
            .AddInt16(hl::FIELD_CHAT_REF, 7)
            .AddInt16(hl::FIELD_USER_ID, 5)
            .AddText(hl::FIELD_NICK, k40);
    };
    const size_t start = h.App().Codes().size();
    ASSERT_TRUE(client->Send(invite()));
    auto invitation = h.App().Next(MSG_PRVCHAT_INVITATION);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->GetString("nick"), k40) << "the inviter's name as received";
    EXPECT_EQ(invitation->GetInt32("pcref"), 7);
    EXPECT_EQ(invitation->GetInt32("sock"), 5);
    EXPECT_EQ(AppCodesSince(start),
              (std::vector<uint32_t>{SOUND_INVITATION, MSG_PRVCHAT_INVITATION}));
    EXPECT_TRUE(client->ExpectSilence(50ms)) << "the user answers, not the engine";

    h.Prefs().SetData("refusechat", true);
    const size_t refusing = h.App().Codes().size();
    ASSERT_TRUE(client->Send(invite()));
    auto decline = client->ReadTransaction();
    ASSERT_TRUE(decline);
    EXPECT_EQ(ToHex(decline->bytes),
              ToHex(WithId(Hex("00000072 00000000 00000000 0000000A 0000000A 0001"
                               "0072 0004 00000007"),
                           decline->Id())));
    Sentinel();
    EXPECT_EQ(AppCodesSince(refusing), (std::vector<uint32_t>{H_CHAT_RECEIVED}))
        << "a refused invitation shows and sounds nothing";
}

TEST_F(EngineTest, MemberChangesLeavesAndTopics)
{
    LogIn();
    const auto unsolicited = FakeHotlineConnection::Unsolicited;
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_USER_CHANGE, 0)
                                 .AddText(hl::FIELD_NICK, k40)
                                 .AddInt16(hl::FIELD_USER_ID, 9)
                                 .AddInt16(hl::FIELD_ICON, 130)
                                 .AddInt16(hl::FIELD_USER_FLAGS, 2)
                                 .AddInt16(hl::FIELD_CHAT_REF, 5)));
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_USER_CHANGE, 0)));
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_USER_LEAVE, 0)
                                 .AddInt16(hl::FIELD_USER_ID, 9)
                                 .AddInt32(hl::FIELD_CHAT_REF, 0x10005)));
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_USER_LEAVE, 0)));
    // Topics: cleared, for no room, then a real one.
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_TOPIC_CHANGED, 0)
                                 .AddInt32(hl::FIELD_CHAT_REF, 5)
                                 .AddText(hl::FIELD_CHAT_TOPIC, "")));
    ASSERT_TRUE(client->Send(
        unsolicited(hl::TRAN_CHAT_TOPIC_CHANGED, 0).AddText(hl::FIELD_CHAT_TOPIC, "Lost")));
    ASSERT_TRUE(client->Send(unsolicited(hl::TRAN_CHAT_TOPIC_CHANGED, 0)
                                 .AddInt16(hl::FIELD_CHAT_REF, 5)
                                 .AddText(hl::FIELD_CHAT_TOPIC, "News")));

    struct Change {
        int32_t pcref;
        int16_t sock, icon, color;
        std::string nick;
    };
    for (const Change& e : {Change{5, 9, 130, 2, k40.substr(0, 31)}, Change{0, 0, 0, 0, ""}}) {
        auto changed = h.App().Next(H_PRVCHAT_USER_CHANGED);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->GetInt32("pcref", -1), e.pcref);
        EXPECT_EQ(changed->GetInt16("sock", -1), e.sock);
        EXPECT_EQ(changed->GetInt16("icon", -1), e.icon);
        EXPECT_EQ(changed->GetInt16("color", -1), e.color);
        EXPECT_EQ(changed->GetString("nick", "?"), e.nick);
    }
    for (const auto& [pcref, sock] : {std::pair{0x10005, 9}, std::pair{0, 0}}) {
        auto left = h.App().Next(H_PRVCHAT_USER_LEFT);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->GetInt32("pcref", -1), pcref);
        EXPECT_EQ(left->GetInt32("sock", -1), sock);
    }
    auto topic = h.App().Next(H_PRVCHAT_TOPIC_CHANGED);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->GetString("text"), "News");
    EXPECT_EQ(topic->GetInt32("pcref"), 5);
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_TOPIC_CHANGED), 1u);
}

TEST_F(EngineTest, ARefusedJoinAlertsAndLeavesNothingBehind)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_JOIN, [](kit::Message& m) { m.AddInt32("pcref", 7); })));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(join->Id(), 1)
                                 .AddText(hl::FIELD_ERROR_TEXT, "No such chat.")));
    ExpectAlert("Error", "No such chat.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_JOINED), 1u) << "the window opens with the request";
    EXPECT_EQ(h.App().Count(H_PRVCHAT_USER_LIST), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

}  // namespace

namespace {

TEST_F(EngineTest, ACreateReplyKeepsEachMembersNickWhateverTheFieldOrder)
{
    // One server sends the nick after the id, another before it (then the id, icon, flags).
    const struct {
        const char* name;
        bool nickFirst;
    } orders[] = {{"id first", false}, {"nick first", true}};
    LogIn();
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        ASSERT_TRUE(
            h.Post(Command(H_PRVCHAT_CREATE, [](kit::Message& m) { m.AddInt32("sock", 12); })));
        auto create = client->ReadTransaction();
        ASSERT_TRUE(create);
        auto reply = FakeHotlineConnection::Reply(create->Id());
        reply.AddInt32(hl::FIELD_CHAT_REF, 0x2B);
        if (order.nickFirst) reply.AddText(hl::FIELD_NICK, "me");
        reply.AddInt16(hl::FIELD_USER_ID, 7).AddInt16(hl::FIELD_ICON, 130);
        reply.AddInt16(hl::FIELD_USER_FLAGS, 2);
        if (!order.nickFirst) reply.AddText(hl::FIELD_NICK, "me");
        ASSERT_TRUE(client->Send(reply));
        auto members = h.App().Next(H_PRVCHAT_USER_LIST);
        ASSERT_TRUE(members);
        ASSERT_EQ(members->CountValues("sock"), 1u);
        EXPECT_EQ(members->GetInt16("sock"), 7);
        EXPECT_EQ(members->GetInt16("icon"), 130);
        EXPECT_EQ(members->GetString("nick"), "me");
        h.App().Clear();
    }
}

TEST_F(EngineTest, ARejoinOpensNoWindowAndARefusalIsToldToTheRoomNotAlerted)
{
    LogIn();
    ASSERT_TRUE(h.Post(Command(H_PRVCHAT_JOIN, [](kit::Message& m) {
        m.AddInt32("pcref", 7);
        m.AddBool("rejoin", true);
    })));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->Type(), hl::TRAN_CHAT_JOIN);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(join->Id(), 1)
                                 .AddText(hl::FIELD_ERROR_TEXT, "Invalid chat.")));
    auto failed = h.App().Next(MSG_PRVCHAT_REJOIN_FAILED);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->GetInt32("pcref"), 7);
    EXPECT_EQ(failed->GetString("text"), "Invalid chat.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_JOINED), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
}

}  // namespace
