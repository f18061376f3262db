// Private chat rooms: creating one (its reply opens it, no join follows), the member list of a
// join with its topic, the other requests byte for byte, invitations with and without
// "refusechat", and the server's news of members and topics.

#include "FakeServerQuirks.h"
#include "RequestTable.h"
#include "engine/PrivateChatMessages.h"

#include <string>

namespace {

const std::string k40 = "0123456789012345678901234567890123456789";

kit::Message Create(uint16_t userId)
{
    return kit::Message::Of(H_PRVCHAT_CREATE, hl::PrivateChatCreate{userId});
}

kit::Message Join(uint32_t room, bool rejoin = false)
{
    return kit::Message::Of(H_PRVCHAT_JOIN, hl::PrivateChatJoin{room, rejoin});
}

const hl::PrivateChatMembers& MembersOf(const std::optional<kit::Message>& event)
{
    static const hl::PrivateChatMembers kNone{0xFFFFFFFFu, {}, {}, {}};
    const auto* body = event ? event->Body<hl::PrivateChatMembers>() : nullptr;
    return body ? *body : kNone;
}

uint32_t RoomOf(const std::optional<kit::Message>& event)
{
    const auto* body = event ? event->Body<hl::PrivateChatRoom>() : nullptr;
    return body ? body->room : 0xFFFFFFFFu;
}

TEST_F(EngineTest, TheCreateReplyOpensTheRoomWithTheCreatorAndSendsNoJoin)
{
    LogIn();
    ASSERT_TRUE(h.Post(Create(12)));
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

    EXPECT_EQ(RoomOf(h.App().Next(H_PRVCHAT_JOINED)), 0x2Au);
    const hl::PrivateChatMembers members = MembersOf(h.App().Next(H_PRVCHAT_USER_LIST));
    EXPECT_EQ(members.room, 0x2Au);
    EXPECT_EQ(members.members, (std::vector<hl::User>{{7, 130, 2, k40.substr(0, 31)}}));
    EXPECT_EQ(members.self, std::optional<uint16_t>(7)) << "the creator listed first is the user";
    EXPECT_FALSE(members.topic);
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
    ASSERT_TRUE(h.Post(Create(12)));
    auto create = client->ReadTransaction();
    ASSERT_TRUE(create);
    // mobius: the room, then the creator's nick ahead of the id, icon and flags.
    ASSERT_TRUE(
        client->Send(kobtest::MobiusChatCreateReply(create->Id(), 0x2A, "tester", 7, 130, 2)));
    EXPECT_EQ(MembersOf(h.App().Next(H_PRVCHAT_USER_LIST)).members,
              (std::vector<hl::User>{{7, 130, 2, "tester"}}))
        << "the creator's own row keeps its nick";
}

TEST_F(EngineTest, AJoinListsTheMembersAndTheTopic)
{
    LogIn();
    ASSERT_TRUE(h.Post(Join(0x2A)));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    EXPECT_EQ(RoomOf(h.App().Next(H_PRVCHAT_JOINED)), 0x2Au);

    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(join->Id())
            .AddText(hl::FIELD_CHAT_TOPIC, "Games")
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(12, 128, 0, "Ann"))
            .AddText(hl::FIELD_DATA, "ignored")
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(3, 191, 2, k40))
            .AddBytes(hl::FIELD_USER_ENTRY, Hex("0001 0002"))  // too short
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(1, 130, 1, "Me"))));
    const hl::PrivateChatMembers members = MembersOf(h.App().Next(H_PRVCHAT_USER_LIST));
    EXPECT_EQ(members.room, 0x2Au);
    EXPECT_EQ(members.topic, std::optional<std::string>("Games"));
    EXPECT_EQ(members.members,
              (std::vector<hl::User>{
                  {12, 128, 0, "Ann"}, {3, 191, 2, k40.substr(0, 31)}, {1, 130, 1, "Me"}}));
    EXPECT_FALSE(members.self) << "a join's list does not say which member is the user";
    Sentinel();
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
}

TEST_F(EngineTest, ACreateReplyWithoutARoomOpensNothing)
{
    LogIn();
    ASSERT_TRUE(h.Post(Create(12)));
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
             kit::Message::Of(H_PRVCHAT_INVITE, hl::PrivateChatInvite{5, 9}),
             Hex("00000071 00000000 00000000 00000010 00000010 0002"
                 "0072 0004 00000005 0067 0002 0009")},
            {"decline chat 7", kit::Message::Of(H_PRVCHAT_DECLINE, hl::PrivateChatRoom{7}),
             Hex("00000072 00000000 00000000 0000000A 0000000A 0001 0072 0004 00000007")},
            {"leave chat 7", kit::Message::Of(H_PRVCHAT_LEAVE, hl::PrivateChatRoom{7}),
             Hex("00000074 00000000 00000000 0000000A 0000000A 0001 0072 0004 00000007")},
            {"join chat 0x10000", Join(0x10000),
             Hex("00000073 00000000 00000000 0000000A 0000000A 0001 0072 0004 00010000")},
            {"text hi in chat 5", kit::Message::Of(H_SEND_PRVCHAT, hl::PrivateChatSend{5, "hi"}),
             Hex("00000069 00000000 00000000 00000010 00000010 0002"
                 "0065 0002 6869 0072 0004 00000005")},
            {"topic of chat 5",
             kit::Message::Of(H_PRVCHAT_SET_TOPIC, hl::PrivateChatTopic{5, "Fun"}),
             Hex("00000078 00000000 00000000 00000011 00000011 0002"
                 "0073 0003 46756E 0072 0004 00000005")},
            {"a line break in a room's text goes as a carriage return",
             kit::Message::Of(H_SEND_PRVCHAT, hl::PrivateChatSend{5, "a\nb"}),
             Hex("00000069 00000000 00000000 00000011 00000011 0002"
                 "0065 0003 610D62 0072 0004 00000005")},
            {"a topic command without its body sends nothing",
             kit::Message(H_PRVCHAT_SET_TOPIC),
             {}},
        });
    EXPECT_EQ(RoomOf(h.App().Next(H_PRVCHAT_JOINED)), 0x10000u);
}

TEST_F(EngineTest, AMemberListWithoutMembersStillNamesItsRoom)
{
    LogIn();
    ASSERT_TRUE(h.Post(Join(9)));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(join->Id()).AddText(hl::FIELD_CHAT_TOPIC, "Quiet")));
    const hl::PrivateChatMembers members = MembersOf(h.App().Next(H_PRVCHAT_USER_LIST));
    EXPECT_EQ(members.room, 9u);
    EXPECT_TRUE(members.members.empty());
    EXPECT_EQ(members.topic, std::optional<std::string>("Quiet"));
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
    const auto* invited = invitation->Body<hl::PrivateChatInvitation>();
    ASSERT_TRUE(invited);
    EXPECT_EQ(invited->inviterNick, k40) << "the inviter's name whole";
    EXPECT_EQ(invited->room, 7u);
    EXPECT_EQ(invited->inviterId, 5);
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

    const hl::PrivateChatMemberChanged changes[] = {{5, {9, 130, 2, k40.substr(0, 31)}},
                                                    {0, {0, 0, 0, ""}}};
    for (const hl::PrivateChatMemberChanged& expected : changes) {
        auto changed = h.App().Next(H_PRVCHAT_USER_CHANGED);
        ASSERT_TRUE(changed);
        const auto* body = changed->Body<hl::PrivateChatMemberChanged>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->room, expected.room);
        EXPECT_EQ(body->member, expected.member);
    }
    for (const auto& [room, id] : {std::pair{0x10005u, 9}, std::pair{0u, 0}}) {
        auto left = h.App().Next(H_PRVCHAT_USER_LEFT);
        ASSERT_TRUE(left);
        const auto* body = left->Body<hl::PrivateChatMemberLeft>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->room, room);
        EXPECT_EQ(body->userId, id);
    }
    auto topic = h.App().Next(H_PRVCHAT_TOPIC_CHANGED);
    ASSERT_TRUE(topic);
    ASSERT_TRUE(topic->Body<hl::PrivateChatTopic>());
    EXPECT_EQ(topic->Body<hl::PrivateChatTopic>()->topic, "News");
    EXPECT_EQ(topic->Body<hl::PrivateChatTopic>()->room, 5u);
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_TOPIC_CHANGED), 1u);
}

TEST_F(EngineTest, ARefusedJoinAlertsAndLeavesNothingBehind)
{
    LogIn();
    ASSERT_TRUE(h.Post(Join(7)));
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
        ASSERT_TRUE(h.Post(Create(12)));
        auto create = client->ReadTransaction();
        ASSERT_TRUE(create);
        auto reply = FakeHotlineConnection::Reply(create->Id());
        reply.AddInt32(hl::FIELD_CHAT_REF, 0x2B);
        if (order.nickFirst) reply.AddText(hl::FIELD_NICK, "me");
        reply.AddInt16(hl::FIELD_USER_ID, 7).AddInt16(hl::FIELD_ICON, 130);
        reply.AddInt16(hl::FIELD_USER_FLAGS, 2);
        if (!order.nickFirst) reply.AddText(hl::FIELD_NICK, "me");
        ASSERT_TRUE(client->Send(reply));
        EXPECT_EQ(MembersOf(h.App().Next(H_PRVCHAT_USER_LIST)).members,
                  (std::vector<hl::User>{{7, 130, 2, "me"}}));
        h.App().Clear();
    }
}

TEST_F(EngineTest, ARejoinOpensNoWindowAndARefusalIsToldToTheRoomNotAlerted)
{
    LogIn();
    ASSERT_TRUE(h.Post(Join(7, true)));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->Type(), hl::TRAN_CHAT_JOIN);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(join->Id(), 1)
                                 .AddText(hl::FIELD_ERROR_TEXT, "Invalid chat.")));
    auto failed = h.App().Next(MSG_PRVCHAT_REJOIN_FAILED);
    ASSERT_TRUE(failed);
    const auto* body = failed->Body<hl::PrivateChatRejoinFailed>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->room, 7u);
    EXPECT_EQ(body->text, "Invalid chat.");
    Sentinel();
    EXPECT_EQ(h.App().Count(H_PRVCHAT_JOINED), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.Engine().PendingEntryCount(), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
}

}  // namespace
