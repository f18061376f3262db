// Text the server sends is shown in the user's wire encoding, not as raw bytes: checked with an
// encoding other than UTF-8, whose bytes would show as garbage if a conversion were left out.

#include "EngineTestHelpers.h"
#include "FakeServerQuirks.h"

#include "engine/NewsMessages.h"
#include "engine/PrivateChatMessages.h"
#include "store/TextUtils.h"

namespace {

// Drives the engine against a scripted server that speaks KOI8-R and checks that text is converted
// in both directions. The fixture stores the encoding preference before a test logs in; the test
// then either has the fake server send wire bytes and waits for the decoded event or alert, or
// posts a command and reads the bytes the engine writes. One word is used throughout in two forms,
// six bytes on the wire and twelve in UTF-8, so a conversion left out shows as a mismatch. A
// command has to be posted and its request read before the reply is built, because the reply
// carries that request's id.
const std::string kWire = "\xf0\xd2\xc9\xd7\xc5\xd4";  // "Привет" in KOI8-R
const std::string kShown = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";

class EngineEncodingTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, and the preference must be stored before the test logs
        // in: the server name and a login refusal arrive during the login and are expected in
        // UTF-8 already.
        EngineTest::SetUp();
        h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("KOI8-R"));
    }
};

TEST_F(EngineEncodingTest, ServerNameAndErrorRepliesAreConverted)
{
    FakeHotlineConnection::LoginScript script;
    script.serverName = kWire;
    LogIn(script);
    EXPECT_EQ(h.Engine().ServerName(), kShown);

    // User 99 is in no list the script sent; the request only serves to get an id that an error
    // reply can answer.
    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{99})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    // The second argument, 1, makes this an error reply, so its text ends in an alert instead of a
    // user information event.
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(request->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, kWire)));
    ExpectAlert("Error", kShown);
}

// Users, chat, messages, the agreement and user information reach the windows in UTF-8, with
// line feeds; what the user types goes out in the wire encoding with returns.
TEST_F(EngineEncodingTest, UsersChatAndMessagesAreConvertedBothWays)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {FakeHotlineConnection::UserEntry(3, 128, 0, kWire)};
    LogIn(script);
    auto added = h.Main().Next(H_USER_ADDED);
    ASSERT_TRUE(added);
    // The whole user is compared, so the numbers 3, 128 and 0 must come through untouched while
    // the nick beside them is converted.
    EXPECT_EQ(BodyOf<hl::UserList>(*added).users, (std::vector<hl::User>{{3, 128, 0, kShown}}));

    // Builds a transaction the server sends on its own, which answers no request and so needs no
    // id from one.
    const auto pushed = [](uint16_t type) { return FakeHotlineConnection::Unsolicited(type); };
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_USER_CHANGED)
                                 .AddInt16(hl::FIELD_USER_ID, 3)
                                 .AddText(hl::FIELD_NICK, kWire)));
    // There is no chat reference here, which makes this a line of the public chat; the same
    // transaction type with a reference goes to a room, as the private chat test shows.
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, kWire + "\r" + kWire)
                                 .AddInt16(hl::FIELD_CHAT_OPTIONS, 1)
                                 .AddText(hl::FIELD_NICK, kWire)));
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_MESSAGE_RECEIVED)
                                 .AddText(hl::FIELD_DATA, kWire)
                                 .AddText(hl::FIELD_NICK, kWire)
                                 .AddInt16(hl::FIELD_USER_ID, 3)));
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_BROADCAST).AddText(hl::FIELD_DATA, kWire)));
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_AGREEMENT).AddText(hl::FIELD_DATA, kWire + "\r")));

    // All five transactions are on their way before the first event is awaited, so each event is
    // picked by its code and not by being the only one there.
    auto changed = h.App().Next(H_USER_CHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(BodyOf<hl::UserChanged>(*changed).user.nick, kShown);
    auto chat = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(chat);
    const auto line = BodyOf<hl::ChatReceived>(*chat);
    EXPECT_EQ(line.text, kShown + "\n" + kShown);
    EXPECT_EQ(line.senderNick, kShown);
    auto message = h.App().Next(H_MESSAGE_RECEIVED);
    ASSERT_TRUE(message);
    EXPECT_EQ(BodyOf<hl::PrivateMessage>(*message).text, kShown);
    EXPECT_EQ(BodyOf<hl::PrivateMessage>(*message).senderNick, kShown);
    // A broadcast reaches the window under H_SEND_CHAT with a ServerMessage body. The same code
    // posted to the engine further down carries a SendChat body and means a line to send, so the
    // body type has to match the direction.
    auto broadcast = h.App().Next(H_SEND_CHAT);
    ASSERT_TRUE(broadcast);
    EXPECT_EQ(BodyOf<hl::ServerMessage>(*broadcast).text, kShown);
    auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
    ASSERT_TRUE(agreement);
    EXPECT_EQ(BodyOf<hl::AgreementReceived>(*agreement).text, kShown + "\n");

    ASSERT_TRUE(h.Post(kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{3})));
    auto ask = client->ReadTransaction();
    ASSERT_TRUE(ask);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(ask->Id())
                                 .AddText(hl::FIELD_DATA, kWire + "\r")
                                 .AddText(hl::FIELD_NICK, kWire)));
    auto info = h.App().Next(H_USER_INFO_RECEIVED);
    ASSERT_TRUE(info);
    EXPECT_EQ(BodyOf<hl::UserInfoReceived>(*info).nick, kShown);
    // The trailing return becomes a line feed and is kept, not trimmed.
    EXPECT_EQ(BodyOf<hl::UserInfoReceived>(*info).info, kShown + "\n");

    // The typed text is 12 + 1 + 12 = 25 bytes in UTF-8 and must leave as 6 + 1 + 6 = 13 bytes,
    // with a return between the two words.
    ASSERT_TRUE(h.Post(kit::Message::Of(H_SEND_CHAT, hl::SendChat{kShown + "\n" + kShown})));
    auto said = client->ReadTransaction();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->Fields().Text(hl::FIELD_DATA), kWire + "\r" + kWire);
    ASSERT_TRUE(h.Post(kit::Message::Of(H_SEND_MESSAGE, hl::SendPrivateMessage{3, kShown})));
    auto sent = client->ReadTransaction();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Fields().Text(hl::FIELD_DATA), kWire);
}

// The refusal comes in the login reply, before there is a session, so decoding must not depend on
// a login that succeeded.
TEST_F(EngineEncodingTest, ALoginRefusalIsConverted)
{
    FakeHotlineConnection::LoginScript script;
    script.loginError = 1;
    script.errorText = kWire;
    LogIn(script);
    ExpectAlert("Error", kShown);
}

TEST_F(EngineEncodingTest, TheServersGoodbyeIsConverted)
{
    LogIn();
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_SERVER_QUIT).AddText(hl::FIELD_DATA, kWire)));
    // The first line is the client's own wording and only what follows the line feed came from the
    // server; the alert is titled "Message" because this is no error reply.
    ExpectAlert("Message", "Server will stop services\n" + kShown);
}

// News and private chat reach the windows in UTF-8; a bundle's name keeps its wire bytes, and a
// path made of it goes back to the server exactly as they were.
TEST_F(EngineEncodingTest, NewsAndPrivateChatTextsAreConvertedAndNamesGoBackAsTheyCame)
{
    LogIn();
    ASSERT_TRUE(h.Post(kit::Message::Of(H_NEWS_DIR_REQUEST, hl::NewsFolderRequest{{}, 1})));
    auto list = client->ReadTransaction();
    ASSERT_TRUE(list);
    // The entry is two 16-bit numbers, a length byte and the name, 2 + 2 + 1 + 6 = 11 bytes. The
    // length counts wire bytes, so it is 6 and not the 12 of the UTF-8 form.
    hl::Bytes bundle;
    hl::PutU16(bundle, hl::kNewsBundle);
    hl::PutU16(bundle, 1);
    bundle.push_back(uint8_t(kWire.size()));
    hl::PutBytes(bundle, kWire);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(list->Id()).AddBytes(hl::FIELD_NEWS_PATH, bundle)));
    auto folder = h.App().Next(H_NEWS_FOLDER_RECEIVED);
    ASSERT_TRUE(folder);
    const auto* entries = folder->Body<hl::NewsFolder>();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->entries.size(), 1u);
    // The name carries both forms side by side: the wire bytes for building paths and the text for
    // showing.
    EXPECT_EQ(entries->entries[0].name, (hl::WireName{kWire, kShown}));

    // The bundle's own bytes in the path, the typed subject and text converted.
    ASSERT_TRUE(h.Post(kit::Message::Of(
        H_POST_THREAD, hl::NewsArticlePost{{entries->entries[0].name}, 0, kShown, kShown + "\n"})));
    auto post = client->ReadTransaction();
    ASSERT_TRUE(post);
    const auto fields = post->Fields();
    EXPECT_EQ(fields.Text(hl::FIELD_ARTICLE_TITLE), kWire);
    EXPECT_EQ(fields.Text(hl::FIELD_ARTICLE_DATA), kWire + "\r");
    const std::string path = fields.Text(hl::FIELD_NEWS_PATH);
    // The sizes are unsigned, so without this check a path shorter than the name would wrap the
    // subtraction below and make substr throw.
    ASSERT_GE(path.size(), kWire.size());
    // Only the end of the path is compared, since the name is its last part; what stands before it
    // is left to other tests.
    EXPECT_EQ(path.substr(path.size() - kWire.size()), kWire);

    ASSERT_TRUE(h.Post(kit::Message::Of(H_PRVCHAT_SET_TOPIC, hl::PrivateChatTopic{5, kShown})));
    auto topic = client->ReadTransaction();
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->Fields().Text(hl::FIELD_CHAT_TOPIC), kWire);

    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_TOPIC_CHANGED)
                                 .AddInt32(hl::FIELD_CHAT_REF, 5)
                                 .AddText(hl::FIELD_CHAT_TOPIC, kWire)));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_INVITATION)
                                 .AddInt32(hl::FIELD_CHAT_REF, 6)
                                 .AddInt16(hl::FIELD_USER_ID, 2)
                                 .AddText(hl::FIELD_NICK, kWire)));
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED).AddText(hl::FIELD_DATA, kWire)));
    auto changed = h.App().Next(H_PRVCHAT_TOPIC_CHANGED);
    ASSERT_TRUE(changed && changed->Body<hl::PrivateChatTopic>());
    EXPECT_EQ(changed->Body<hl::PrivateChatTopic>()->topic, kShown);
    auto invitation = h.App().Next(MSG_PRVCHAT_INVITATION);
    ASSERT_TRUE(invitation && invitation->Body<hl::PrivateChatInvitation>());
    EXPECT_EQ(invitation->Body<hl::PrivateChatInvitation>()->inviterNick, kShown);
    // This event is awaited at Main, while the topic change and the invitation above are awaited
    // at App.
    auto posted = h.Main().Next(H_NEWS_POSTED);
    ASSERT_TRUE(posted && posted->Body<hl::FlatNews>());
    EXPECT_EQ(posted->Body<hl::FlatNews>()->text, kShown);
}

// A room's members and lines reach the windows in UTF-8, from each form a server sends them
// in (a create reply's fields, mobius's create reply, a join's user entries, a change), and a
// line typed in the room goes out in the wire encoding.
TEST_F(EngineEncodingTest, PrivateChatMembersAndLinesAreConvertedBothWays)
{
    LogIn();
    // Takes the next member list event and returns a copy of its members. When no event comes it
    // returns an empty list, so the comparison at the caller fails instead of an empty result
    // being read.
    const auto members = [this] {
        auto event = h.App().Next(H_PRVCHAT_USER_LIST);
        return event ? BodyOf<hl::PrivateChatMembers>(*event).members : std::vector<hl::User>{};
    };
    ASSERT_TRUE(h.Post(kit::Message::Of(H_PRVCHAT_CREATE, hl::PrivateChatCreate{3})));
    auto create = client->ReadTransaction();
    ASSERT_TRUE(create);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(create->Id())
                                 .AddInt16(hl::FIELD_USER_ID, 7)
                                 .AddText(hl::FIELD_NICK, kWire)
                                 .AddInt32(hl::FIELD_CHAT_REF, 5)));
    // This form of the reply has only an id and a nick for the member, so the other two numbers
    // are expected as 0.
    EXPECT_EQ(members(), (std::vector<hl::User>{{7, 0, 0, kShown}}));
    ASSERT_TRUE(h.Post(kit::Message::Of(H_PRVCHAT_CREATE, hl::PrivateChatCreate{3})));
    create = client->ReadTransaction();
    ASSERT_TRUE(create);
    ASSERT_TRUE(client->Send(kobtest::MobiusChatCreateReply(create->Id(), 6, kWire, 7, 130, 2)));
    // Here the reply does carry the two numbers, and 130 and 2 must arrive with the converted
    // nick.
    EXPECT_EQ(members(), (std::vector<hl::User>{{7, 130, 2, kShown}}));

    ASSERT_TRUE(h.Post(kit::Message::Of(H_PRVCHAT_JOIN, hl::PrivateChatJoin{8, false})));
    auto join = client->ReadTransaction();
    ASSERT_TRUE(join);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(join->Id())
            .AddBytes(hl::FIELD_USER_ENTRY, FakeHotlineConnection::UserEntry(4, 128, 1, kWire))));
    EXPECT_EQ(members(), (std::vector<hl::User>{{4, 128, 1, kShown}}));

    const auto pushed = [](uint16_t type) { return FakeHotlineConnection::Unsolicited(type); };
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_CHAT_USER_CHANGE)
                                 .AddInt32(hl::FIELD_CHAT_REF, 8)
                                 .AddInt16(hl::FIELD_USER_ID, 4)
                                 .AddText(hl::FIELD_NICK, kWire)));
    ASSERT_TRUE(client->Send(pushed(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt32(hl::FIELD_CHAT_REF, 8)
                                 .AddText(hl::FIELD_DATA, kWire + "\r" + kWire)));
    auto changed = h.App().Next(H_PRVCHAT_USER_CHANGED);
    ASSERT_TRUE(changed);
    // The change carried only an id and a nick, so the event has 0 and 0, not the 128 and 1 this
    // member had in the join reply: the event reports what the change said and merges nothing.
    EXPECT_EQ(BodyOf<hl::PrivateChatMemberChanged>(*changed).member, (hl::User{4, 0, 0, kShown}));
    auto line = h.App().Next(H_PRVCHAT_TEXT_RECEIVED);
    ASSERT_TRUE(line);
    // The reference 8 in the transaction is what sends the line to the room's event, and it is
    // passed on so that the window can tell rooms apart.
    EXPECT_EQ(BodyOf<hl::ChatReceived>(*line).room, 8u);
    EXPECT_EQ(BodyOf<hl::ChatReceived>(*line).text, kShown + "\n" + kShown);

    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_SEND_PRVCHAT, hl::PrivateChatSend{8, kShown + "\n" + kShown})));
    auto said = client->ReadTransactionOfType(hl::TRAN_CHAT_SEND);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->Fields().Text(hl::FIELD_DATA), kWire + "\r" + kWire);
}

}  // namespace
