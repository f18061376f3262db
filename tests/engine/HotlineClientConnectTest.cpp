// The connection's life over loopback: handshake, login, the progress rows, failures of the
// connect, reconnecting, closing from another thread, and the keep-alive.

#include "EngineTestHelpers.h"
#include "FakeServerQuirks.h"
#include "TypedMessages.h"

#include "kit/NetListener.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {

using Transaction = FakeHotlineConnection::Transaction;

std::vector<uint16_t> FieldIds(const Transaction& t)
{
    std::vector<uint16_t> ids;
    const kobtest::WireFields fields = t.Fields();
    for (const auto& field : fields.Fields()) ids.push_back(field.id);
    return ids;
}

// A loopback port on which nobody listens.
uint16_t DeadPort()
{
    kit::NetListener listener;
    if (!listener.Listen("127.0.0.1", 0)) return 1;
    return listener.Port();
}

TEST_F(EngineTest, HandshakeLoginAndTheFirstRequestsCarryTheExactBytes)
{
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client);
    const auto handshake = client->ReadHandshake();
    ASSERT_TRUE(handshake);
    EXPECT_EQ(*handshake, Hex("54 52 54 50 48 4F 54 4C 00 01 00 02"));  // TRTP HOTL 1 2
    ASSERT_TRUE(client->AnswerHandshake());
    ASSERT_TRUE(h.App().Next(H_CONNECTED));

    h.Login("a", "", "N", 128);
    const auto login = client->ReadTransaction();
    ASSERT_TRUE(login);
    // Type 107, id 2; 104 icon 128, 105 the complemented "a", 102 "N", 160 version 151.
    EXPECT_EQ(ToHex(login->bytes), ToHex(Hex("0000006B 00000002 00000000 00000018 00000018"
                                             "0004 0068 0002 0080 0069 0001 9E"
                                             "0066 0001 4E 00A0 0002 0097")));
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(2)
                                 .AddInt16(hl::FIELD_VERSION, 190)
                                 .AddText(hl::FIELD_SERVER_NAME, "Fake")));

    // A later server is told the nick, the icon and the options (none set) first.
    const auto info = client->ReadTransaction();
    ASSERT_TRUE(info);
    EXPECT_EQ(ToHex(info->bytes), ToHex(Hex("00000130 00000003 00000000 00000013 00000013"
                                            "0003 0066 0001 4E 0068 0002 0080 0071 0002 0000")));
    const auto users = client->ReadTransaction();
    ASSERT_TRUE(users);
    EXPECT_EQ(ToHex(users->bytes), ToHex(Hex("0000012C 00000004 00000000 00000002 00000002 0000")));
    const auto mode = client->ReadTransaction();
    ASSERT_TRUE(mode);
    EXPECT_EQ(ToHex(mode->bytes), ToHex(Hex("10000001 00000005 00000000 00000002 00000002 0000")));

    auto version = h.App().Next(H_SERVER_VERSION_RECEIVED);
    ASSERT_TRUE(version);
    ASSERT_TRUE(version->Body<hl::ServerIdentity>());
    EXPECT_EQ(version->Body<hl::ServerIdentity>()->name, "Fake");
    EXPECT_EQ(version->Body<hl::ServerIdentity>()->version, 190);
    EXPECT_TRUE(h.Engine().isConnected());
    EXPECT_EQ(h.Engine().ServerName(), "Fake");
    EXPECT_EQ(h.Engine().ServerVersion(), 190);

    // "Logged in" comes before the version.
    const auto codes = h.App().Codes();
    const auto loggedIn = std::find(codes.begin(), codes.end(), MSG_LOGGED_IN);
    const auto event = std::find(codes.begin(), codes.end(), H_SERVER_VERSION_RECEIVED);
    EXPECT_TRUE(loggedIn < event);
    EXPECT_NE(loggedIn, codes.end());
}

TEST_F(EngineTest, ConnectAndLoginReportTheirProgressRows)
{
    LogIn();
    ASSERT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE, 3));
    Sentinel();

    struct Row {
        uint32_t what;
        std::string label;
        int32_t task;
        int32_t value;  // "update" or "type"
    };
    const std::vector<Row> expected = {
        {MSG_TASK_REMOVE_ALL, "", 0, 0},  // the close before every connect
        {MSG_TASK_REMOVE_ALL, "", 0, 0},  // the connect itself
        {MSG_TASK_ADD, "Connecting...", 1, 1},
        {MSG_TASK_UPDATE, "", 1, 4},
        {MSG_TASK_UPDATE, "", 1, 4},
        {MSG_TASK_REMOVE, "", 1, 0},
        {MSG_TASK_ADD, "Logging in ...", 2, 1},
        {MSG_TASK_UPDATE, "", 2, 2},
        {MSG_TASK_UPDATE, "", 2, 7},
        // 304 (id 3) has no row: servers never answer it.
        {MSG_TASK_ADD, "Getting user list...", 4, 1},
        {MSG_TASK_UPDATE, "", 4, 5},
        {MSG_TASK_REMOVE, "", 2, 0},
        {MSG_TASK_REMOVE, "", 4, 0},
    };
    const auto rows = h.Tasks().All();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kit::FourCCToString(rows[i].what), kit::FourCCToString(expected[i].what));
        // The row's label, task and value ("type" of an add, else its update).
        std::string label;
        int32_t task = 0, value = 0;
        if (const auto* add = rows[i].Body<hl::TaskAdd>())
            label = add->label, task = int32_t(add->task), value = add->type;
        if (const auto* update = rows[i].Body<hl::TaskUpdate>())
            task = int32_t(update->task), value = update->value;
        if (const auto* gone = rows[i].Body<hl::TaskRemove>()) task = int32_t(gone->task);
        EXPECT_EQ(label, expected[i].label);
        EXPECT_EQ(task, expected[i].task);
        EXPECT_EQ(value, expected[i].value);
    }
}

TEST_F(EngineTest, LoginLeavesOutEmptyCredentialsButAlwaysNamesTheUser)
{
    struct Case {
        const char* login;
        const char* password;
        const char* nick;
        std::vector<uint16_t> fields;
        const char* sentNick;
    };
    const Case cases[] = {
        {"", "", "N", {104, 102, 160}, "N"},
        {"", "", "", {104, 102, 160}, hl::kDefaultNick},
        {"a", "b", "N", {104, 105, 106, 102, 160}, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password + "/" + c.nick);
        client = h.ConnectTo(server);
        ASSERT_TRUE(client);
        h.Login(c.login, c.password, c.nick, 128);
        const auto login = client->ReadTransaction();
        ASSERT_TRUE(login);
        EXPECT_EQ(login->Id(), 2u);
        EXPECT_EQ(FieldIds(*login), c.fields);
        EXPECT_EQ(login->Fields().AnnouncedCount(), c.fields.size());
        EXPECT_EQ(login->Fields().Text(hl::FIELD_NICK), c.sentNick);
    }
}

TEST_F(EngineTest, RefusedLoginShowsTheServerTextAndAsksForNothingMore)
{
    FakeHotlineConnection::LoginScript script;
    script.loginError = 1;
    // CR, 14 and 8 become LF, "N" and "b".
    script.errorText = "Wrong password.\rTry again\x0e\x08";
    LogIn(script);
    ExpectAlert("Error", "Wrong password.\nTry againNb");

    auto removed = h.Tasks().Next(MSG_TASK_REMOVE, 1s);
    while (removed && testing_support::TaskOf(*removed) != 2u)
        removed = h.Tasks().Next(MSG_TASK_REMOVE, 1s);
    EXPECT_TRUE(removed) << "the login row stays";
    EXPECT_TRUE(client->ExpectSilence(200ms)) << "a request followed the refusal";
    EXPECT_EQ(h.App().Count(H_SERVER_VERSION_RECEIVED), 0u);
    EXPECT_EQ(h.App().Count(MSG_LOGGED_IN), 0u);
    EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
}

TEST_F(EngineTest, LoginReplyWithoutFieldsStillReportsTheServer)
{
    client = h.ConnectTo(server);
    ASSERT_TRUE(client);
    h.Login("", "", "N", 128);
    ASSERT_TRUE(client->ReadTransaction());
    // Total size 2: complete with the 22 header bytes.
    ASSERT_TRUE(client->Send(Hex("00010000 00000002 00000000 00000002 00000002 0000")));
    auto version = h.App().Next(H_SERVER_VERSION_RECEIVED);
    ASSERT_TRUE(version);
    ASSERT_TRUE(version->Body<hl::ServerIdentity>());
    EXPECT_EQ(version->Body<hl::ServerIdentity>()->name, "");
    EXPECT_EQ(version->Body<hl::ServerIdentity>()->version, 0);
    const auto users = client->ReadTransaction();
    ASSERT_TRUE(users);
    EXPECT_EQ(users->Type(), hl::TRAN_USER_LIST);
}

TEST_F(EngineTest, ConnectFailuresAreReportedAndEmptyTheTransferList)
{
    struct Case {
        std::string address;
        uint16_t port;
        const char* title;
        std::string text;
    };
    const uint16_t dead = DeadPort();
    const Case cases[] = {
        {"127.0.0.1", dead, "Error",
         "Could not connect to 127.0.0.1:" + std::to_string(dead) + ": Connection refused"},
        {"", 5500, "Error", "Could not resolve an empty address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        h.Tasks().Clear();
        ASSERT_TRUE(h.Connect(c.port, c.address));
        ExpectAlert(c.title, c.text);
        // The close before the connect, the connect, and the failure, which says so.
        EXPECT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE_ALL, 3));
        EXPECT_TRUE(testing_support::ConnectFailed(h.Tasks().All().back()));
        EXPECT_EQ(h.App().Count(H_CONNECTED), 0u);
        EXPECT_FALSE(h.Engine().isConnected());
    }
}

TEST_F(EngineTest, AnyEightByteAnswerCompletesTheHandshake)
{
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client && client->ReadHandshake());
    ASSERT_TRUE(client->AnswerHandshake(Ascii("nonsense")));
    EXPECT_TRUE(h.App().Next(H_CONNECTED));
}

TEST_F(EngineTest, BroadcastsAheadOfTheHandshakeAnswerAreReadPastAndTheLoginGoesOn)
{
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client && client->ReadHandshake());
    ASSERT_TRUE(kobtest::AnswerHandshakeBehindBroadcasts(*client, 7, "Back in five"));
    ASSERT_TRUE(h.App().Next(H_CONNECTED));

    h.Login("guest", "", "N", 128);
    FakeHotlineConnection::LoginScript script;
    script.users = {FakeHotlineConnection::UserEntry(9, 128, 0, "N")};
    ASSERT_TRUE(client->ServeLogin(script));
    ASSERT_TRUE(h.App().Next(H_SERVER_VERSION_RECEIVED)) << "the login reply was not found";
    auto users = h.Main().Next(H_USER_ADDED);
    ASSERT_TRUE(users);
    EXPECT_EQ(BodyOf<hl::UserList>(*users).users.at(0).id, 9);
    // They were meant for those logged in already: nobody leaves a list not had yet.
    EXPECT_EQ(h.Main().Count(H_USER_REMOVED), 0u);
    EXPECT_EQ(h.App().Count(H_SEND_CHAT), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
}

TEST_F(EngineTest, ShortHandshakeAnswerFailsWithOneAlertThatSaysWhy)
{
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client && client->ReadHandshake());
    ASSERT_TRUE(client->AnswerHandshake(Ascii("TRTP")));
    client->Close();
    // Something listened there, so the person is told it was not a Hotline server answering.
    ExpectAlert("Error", "Could not connect to 127.0.0.1:" + std::to_string(server.Port()) +
                             ": the server did not answer the Hotline handshake.");
    EXPECT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE_ALL, 3));
    EXPECT_TRUE(testing_support::ConnectFailed(h.Tasks().All().back()));
    EXPECT_EQ(h.App().Count(H_CONNECTED), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u);
}

TEST_F(EngineTest, ConnectWhileLoggedInClosesTheOldConnectionFirst)
{
    LogIn();
    auto old = std::move(client);
    h.Main().Clear();
    h.Tasks().Clear();

    // The old connection has already ended when the new one reaches the server.
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client);
    EXPECT_TRUE(old->WaitForClientClose(0ms)) << "the new connection came before the old closed";
    ASSERT_TRUE(client->AcceptHandshake());
    ASSERT_TRUE(h.App().Next(H_CONNECTED));
    ASSERT_TRUE(h.Login("guest", "", "N", 128));
    ASSERT_TRUE(client->ServeLogin({}));
    ASSERT_TRUE(h.App().Next(H_SERVER_VERSION_RECEIVED));
    EXPECT_GE(h.Main().Count(MSG_REMOVE_ALL_USERS), 1u);
    EXPECT_GE(h.Tasks().Count(MSG_TASK_REMOVE_ALL), 1u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u) << "our own close is not a lost connection";
    EXPECT_TRUE(h.Engine().isConnected());

    // The second connection counts from 1 again: its login was transaction 2.
    auto rows = h.Tasks().All();
    const auto login = std::find_if(rows.begin(), rows.end(), [](const kit::Message& m) {
        const auto* add = m.Body<hl::TaskAdd>();
        return m.what == MSG_TASK_ADD && add && add->label == "Logging in ...";
    });
    ASSERT_NE(login, rows.end());
    EXPECT_EQ(testing_support::TaskOf(*login), 2u);
}

TEST_F(EngineTest, CloseFromAnotherThreadEndsTheWaitingReceiveLoopAtOnce)
{
    struct Case {
        const char* name;
        bool direct;
    };
    for (const Case c : {Case{"Close()", true}, Case{"H_DISCONNECT", false}}) {
        SCOPED_TRACE(c.name);
        LogIn();
        ASSERT_TRUE(h.Engine().isConnected());
        if (c.direct) {
            auto closing = std::async(std::launch::async, [this] { h.Engine().Close(); });
            ASSERT_EQ(closing.wait_for(2s), std::future_status::ready) << "Close hung";
        } else {
            ASSERT_TRUE(h.Post(kit::Message(H_DISCONNECT)));
        }
        // The close wakes the loop: nothing runs out of time for it.
        EXPECT_TRUE(client->WaitForClientClose());
        EXPECT_TRUE(EngineLetGo());
        EXPECT_GE(h.Main().Count(MSG_REMOVE_ALL_USERS), 1u);
        EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    }
}

TEST_F(EngineTest, CloseCutsAHandshakeWaitShort)
{
    ASSERT_TRUE(h.Connect(server.Port()));
    client = server.Accept();
    ASSERT_TRUE(client && client->ReadHandshake());
    // The engine now waits up to 10 seconds for the answer.
    auto closing = std::async(std::launch::async, [this] { h.Engine().Close(); });
    ASSERT_EQ(closing.wait_for(2s), std::future_status::ready) << "Close waited for the handshake";
    EXPECT_TRUE(client->WaitForClientClose());
    EXPECT_EQ(h.App().Count(H_CONNECTED), 0u);
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
}

TEST_F(EngineTest, EngineEndsPromptlyWithACommandStillQueued)
{
    auto app = kobtest::MessageRecorder::Create();
    auto engine = std::make_unique<HotlineClient>(
        h.Prefs(), HotlineClient::Targets{app->Messenger(), app->Messenger(), app->Messenger()});
    ASSERT_TRUE(engine->Run());
    const kit::Message connect =
        kit::Message::Of(H_CONNECT, hl::ConnectRequest{FakeHotlineServer::kAddress, server.Port()});
    // Enough of them that some are still waiting when the engine goes. Nobody answers the
    // handshake: each connect would wait 10 seconds.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(engine->PostMessage(connect));
    auto ending = std::async(std::launch::async, [&engine] { engine.reset(); });
    ASSERT_EQ(ending.wait_for(3s), std::future_status::ready) << "the engine did not end";
}

TEST_F(EngineTest, KeepAliveGoesOutAfterTheIntervalAndNotBefore)
{
    struct Case {
        int32_t interval;
        int64_t due;  // seconds after the last request
    };
    for (const Case c : {Case{10, 600}, Case{0, 60}, Case{-3, 60}}) {
        SCOPED_TRACE(c.interval);
        h.Prefs().SetData("keep_alive", true);
        h.Prefs().SetData("interval", c.interval);
        LogIn();
        Sentinel();  // the login's replies are in before the clock moves
        // The mode request was the last write; the clock has not moved since.
        const int64_t last = h.Clock().Now();

        h.Clock().Set(last + c.due - 1);
        ASSERT_TRUE(h.Clock().WaitForReads(2, 2s));
        EXPECT_TRUE(client->ExpectSilence(20ms)) << "keep-alive before its time";

        h.Clock().Set(last + c.due);
        auto ping = client->ReadTransaction(2s);
        ASSERT_TRUE(ping) << "no keep-alive when due";
        EXPECT_EQ(ping->Type(), hl::TRAN_KEEP_ALIVE);
        EXPECT_EQ(ping->bytes.size(), 22u) << "a keep-alive has no fields";

        // Its answer ends it without a trace.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(ping->Id())));
        Sentinel();
        EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);

        // Any write starts the wait again.
        h.Clock().Advance(c.due / 2);
        const int64_t chatTime = h.Clock().Now();
        ASSERT_TRUE(h.Post(kit::Message::Of(H_SEND_CHAT, hl::SendChat{"hi", false})));
        auto line = client->ReadTransaction();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->Type(), hl::TRAN_CHAT_SEND);
        h.Clock().Set(chatTime + c.due - 1);
        ASSERT_TRUE(h.Clock().WaitForReads(2, 2s));
        EXPECT_TRUE(client->ExpectSilence(20ms)) << "keep-alive too soon after a chat line";
        h.Clock().Set(chatTime + c.due);
        ping = client->ReadTransaction(2s);
        ASSERT_TRUE(ping);
        EXPECT_EQ(ping->Type(), hl::TRAN_KEEP_ALIVE);
    }
}

TEST_F(EngineTest, NoKeepAliveWhenItIsOff)
{
    h.Prefs().SetData("keep_alive", false);
    LogIn();
    h.Clock().Advance(24 * 3600);
    // Two passes of the receive loop have seen the new time.
    ASSERT_TRUE(h.Clock().WaitForReads(2, 5s));
    EXPECT_TRUE(client->ExpectSilence(20ms));
}

}  // namespace
