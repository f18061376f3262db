// Servers of each era as real ones behave: what follows the login reply, the agreement and its
// answer, the user's options, the keep-alive, a refused login, integer widths, and a server
// that stops reading.

#include "EngineTestHelpers.h"
#include "FakeServerQuirks.h"

#include <future>
#include <thread>
#include <vector>

namespace {

using kobtest::KeepAliveAnswer;
using kobtest::ServerEra;
using Transaction = FakeHotlineConnection::Transaction;

// Keeps the order of the requests, so a single comparison with a list checks which were sent, in
// what order, and that there was no extra one.
std::vector<uint16_t> Types(const std::vector<Transaction>& requests)
{
    std::vector<uint16_t> types;
    for (const Transaction& t : requests) types.push_back(t.Type());
    return types;
}

// Keeps wire order and repeats, so comparing the result with a list also fails on a field that is
// added, doubled or moved.
std::vector<uint16_t> FieldIds(const Transaction& t)
{
    std::vector<uint16_t> ids;
    // The fields get a name so that they last as long as the loop; before C++23 a temporary inside
    // the range expression would be gone before the first pass.
    const kobtest::WireFields fields = t.Fields();
    for (const auto& field : fields.Fields()) ids.push_back(field.id);
    return ids;
}

// A number in exactly `width` bytes, big-endian.
hl::Bytes Wide(uint64_t value, size_t width)
{
    // The lowest byte goes last: Wide(151, 4) gives 00 00 00 97 in hex. Width must not exceed 8,
    // since a shift of 64 or more on a 64-bit value is undefined.
    hl::Bytes out(width);
    for (size_t i = 0; i < width; ++i) out[width - 1 - i] = uint8_t(value >> (8 * i));
    return out;
}

// Adds to the engine fixture a login scripted for a given era and a check of the 121 request. Both
// work on the fixture's `client`, which each login replaces.
class LaterServersTest : public EngineTest {
protected:
    // GoogleTest's ASSERT macros need a function that returns void, so a failed login is only
    // recorded here. Callers must assert `client` themselves before they use it.
    FakeHotlineConnection::LoginSeen LogInTo(const ServerEra& era)
    {
        FakeHotlineConnection::LoginSeen seen;
        client = h.LogIn(server, kobtest::ScriptFor(era), &seen);
        EXPECT_TRUE(client) << "the login did not complete";
        return seen;
    }

    // The next request, which must be 121 with the login's nick and icon and these options.
    void ExpectAgreed(uint16_t options)
    {
        // An ASSERT that fails here leaves only this helper, and the calling test goes on.
        auto agreed = client->ReadTransaction();
        ASSERT_TRUE(agreed) << "no 121";
        EXPECT_EQ(agreed->Type(), hl::TRAN_AGREED);
        // The list is exact, so a 121 that also carries an automatic response fails here; the
        // helper suits only logins without one.
        EXPECT_EQ(FieldIds(*agreed), (std::vector<uint16_t>{102, 104, 113}));
        const kobtest::WireFields fields = agreed->Fields();
        EXPECT_EQ(fields.Text(hl::FIELD_NICK), "N");
        EXPECT_EQ(fields.Integer(hl::FIELD_ICON), 128u);
        EXPECT_EQ(fields.Integer(hl::FIELD_OPTIONS), options);
    }
};

// Runs each era through a scripted login and compares everything sent after the reply. Eras that
// take user options get 304 ahead of the two requests the others get as well.
TEST_F(LaterServersTest, EachEraGetsTheRequestsItExpectsAfterTheLoginReply)
{
    for (const ServerEra& era : kobtest::kServerEras) {
        SCOPED_TRACE(era.name);
        const auto seen = LogInTo(era);
        ASSERT_TRUE(client);
        EXPECT_EQ(seen.login.Fields().Text(hl::FIELD_NICK), "N") << "the login names the user";
        if (era.takesUserOptions) {
            ASSERT_EQ(Types(seen.afterLogin), (std::vector<uint16_t>{304, 300, 1}));
            // Taking the first element is valid because the assertion above has proved that there
            // are three.
            const Transaction& info = seen.afterLogin.front();
            EXPECT_EQ(FieldIds(info), (std::vector<uint16_t>{102, 104, 113}));
            EXPECT_EQ(info.Fields().Text(hl::FIELD_NICK), "N");
            EXPECT_EQ(info.Fields().Integer(hl::FIELD_ICON), 128u);
        } else {
            EXPECT_EQ(Types(seen.afterLogin), (std::vector<uint16_t>{300, 1}));
        }
        // No agreement has been sent yet, so a 121 at this point would be too early.
        EXPECT_TRUE(client->ExpectSilence(50ms));
        EXPECT_EQ(h.Engine().ServerVersion(), era.version);
    }
}

// Three steps for each era: the text reaches the application, nothing is sent while the user has
// not agreed, and H_AGREE then leads to a 121 only where the era takes user options.
TEST_F(LaterServersTest, AgreementIsAnsweredWith121OnlyByLaterServersAndOnlyWhenAgreed)
{
    for (const ServerEra& era : kobtest::kServerEras) {
        SCOPED_TRACE(era.name);
        LogInTo(era);
        ASSERT_TRUE(client);
        ASSERT_TRUE(kobtest::SendAgreement(*client, "Be nice.\rNo spam."));
        auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
        ASSERT_TRUE(agreement);
        // The carriage return used on the wire arrives as a newline.
        EXPECT_EQ(BodyOf<hl::AgreementReceived>(*agreement).text, "Be nice.\nNo spam.");
        EXPECT_EQ(BodyOf<hl::AgreementReceived>(*agreement).awaitsAnswer, era.takesUserOptions);
        EXPECT_TRUE(client->ExpectSilence(50ms)) << "answered before the user agreed";

        ASSERT_TRUE(h.Post(kit::Message(H_AGREE)));
        if (era.takesUserOptions) {
            ExpectAgreed(0);
        } else {
            EXPECT_TRUE(client->ExpectSilence(100ms)) << "an older server was sent 121";
        }
        // The count below proves something only once the engine has dealt with everything that
        // came before it.
        Sentinel();
        EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    }
}

// The terminal client agrees by running a command: the engine answers without asking.
TEST_F(LaterServersTest, LoginThatAgreesAnswersTheAgreementItself)
{
    for (const ServerEra& era : {kobtest::kServerEras[0], kobtest::kServerEras[5]}) {
        SCOPED_TRACE(era.name);
        // A message left over from the previous era could otherwise satisfy the wait for the
        // agreement below.
        h.App().Clear();
        client = h.ConnectTo(server);
        ASSERT_TRUE(client);
        // The request is posted by hand because its last value, true, is what makes the engine
        // agree by itself. Connecting and logging in are separate steps here for the same reason.
        ASSERT_TRUE(h.Post(kit::Message::Of(H_LOGIN, hl::LoginRequest{"", "", "N", 128, true})));
        ASSERT_TRUE(client->ServeLogin(kobtest::ScriptFor(era)));
        ASSERT_TRUE(kobtest::SendAgreement(*client, "Rules"));
        if (era.takesUserOptions) {
            // No H_AGREE has been posted, so this 121 can only be the engine's own answer.
            ExpectAgreed(0);
        } else {
            EXPECT_TRUE(client->ExpectSilence(100ms)) << "an older server was sent 121";
        }
        auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
        ASSERT_TRUE(agreement) << "the text is still shown";
        // This must be false in both eras, unlike after an ordinary login, where it follows
        // takesUserOptions.
        EXPECT_FALSE(BodyOf<hl::AgreementReceived>(*agreement).awaitsAnswer)
            << "asked for an answer already given";
    }
}

// Until the login reply arrives, the engine cannot know whether the server expects a 121. Whatever
// came early has to be kept and then handled as if it had come after the reply, both for a text
// and for a notice that there is none.
TEST_F(LaterServersTest, AgreementBeforeTheLoginReplyWaitsForTheServersVersion)
{
    for (const ServerEra& era : {kobtest::kServerEras[0], kobtest::kServerEras[5]}) {
        for (const bool none : {false, true}) {
            SCOPED_TRACE(std::string(era.name) + (none ? ", no agreement" : ", agreement"));
            h.App().Clear();
            client = h.ConnectTo(server);
            ASSERT_TRUE(client);
            ASSERT_TRUE(h.Login("", "", "N", 128));
            // Sent before the login reply, as some servers do.
            ASSERT_TRUE(none ? kobtest::SendNoAgreement(*client)
                             : kobtest::SendAgreement(*client, "Rules"));
            ASSERT_TRUE(client->ServeLogin(kobtest::ScriptFor(era)));
            ASSERT_TRUE(h.App().Next(H_SERVER_VERSION_RECEIVED));
            if (!none) {
                auto agreement = h.App().Next(H_AGREEMENT_RECEIVED);
                ASSERT_TRUE(agreement);
                EXPECT_EQ(BodyOf<hl::AgreementReceived>(*agreement).awaitsAnswer,
                          era.takesUserOptions);
                // Only a shown agreement needs the user's consent. In the other case nothing is
                // posted, and the 121 has to follow from the login reply alone.
                ASSERT_TRUE(h.Post(kit::Message(H_AGREE)));
            }
            if (era.takesUserOptions) {
                ExpectAgreed(0);
            } else {
                EXPECT_TRUE(client->ExpectSilence(100ms)) << "an older server was sent 121";
            }
        }
    }
}

// Both forms mean that there is nothing to agree to, so the 121 goes out without H_AGREE and the
// application hears of no agreement.
TEST_F(LaterServersTest, ServerWithoutAnAgreementIsAnsweredAtOnce)
{
    struct Case {
        const char* name;
        kobtest::WireBuilder agreement;
    };
    // The first case carries text as well, to show that the no-agreement field outweighs it. The
    // second has no text field at all.
    const Case cases[] = {
        {"no-agreement field", FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT)
                                   .AddInt16(hl::FIELD_NO_AGREEMENT, 1)
                                   .AddText(hl::FIELD_DATA, "ignored")},
        {"banner type but no text",
         FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT).AddInt16(hl::FIELD_BANNER_TYPE, 1)},
    };
    for (const ServerEra& era : kobtest::kServerEras) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(era.name) + ", " + c.name);
            LogInTo(era);
            ASSERT_TRUE(client);
            // Cleared after the login and before the agreement, so that the count below covers
            // this message alone.
            h.App().Clear();
            ASSERT_TRUE(client->Send(c.agreement));
            if (era.takesUserOptions) {
                ExpectAgreed(0);
            } else {
                EXPECT_TRUE(client->ExpectSilence(100ms)) << "an older server was sent 121";
            }
            Sentinel();
            EXPECT_EQ(h.App().Count(H_AGREEMENT_RECEIVED), 0u) << "a window for no agreement";
        }
    }
}

// Follows the three settings into each request that carries them: the 304 during login, the nick
// change, and the 121 after it.
TEST_F(LaterServersTest, OptionsComeFromTheSettingsIn121And304)
{
    struct Case {
        const char* name;
        bool refuseChat;
        bool refuseMessages;
        std::string autoResponse;
        uint16_t options;
    };
    // Each refusal sets its own bit and the bits are combined with OR. A text for the automatic
    // response adds a third bit, while an empty one adds none.
    const Case cases[] = {
        {"nothing refused", false, false, "", 0},
        {"private chat refused", true, false, "", hl::kOptionRefuseChat},
        {"messages refused", false, true, "", hl::kOptionRefuseMessages},
        {"both, with an automatic response", true, true, "Back soon",
         hl::kOptionRefuseChat | hl::kOptionRefuseMessages | hl::kOptionAutoResponse},
    };
    const ServerEra later = kobtest::kServerEras[std::size(kobtest::kServerEras) - 1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the login because the 304 goes out during it. All three are written in every
        // case, so nothing carries over from the case before.
        h.Prefs().SetData("refusechat", c.refuseChat);
        h.Prefs().SetData("refuse_messages", c.refuseMessages);
        h.Prefs().SetData("auto_response", c.autoResponse);
        const auto seen = LogInTo(later);
        ASSERT_TRUE(client);
        ASSERT_FALSE(seen.afterLogin.empty());
        EXPECT_EQ(seen.afterLogin.front().Fields().Integer(hl::FIELD_OPTIONS), c.options);

        // Nick and icon differ from the login's "N" and 128, so a 121 built from the login's
        // values would show.
        ASSERT_TRUE(h.Post(kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{"Bob", 130})));
        // The order matters: the nick change is already posted and is read first, and only then
        // does the no-agreement notice bring on the 121.
        for (uint16_t type : {hl::TRAN_USER_CHANGE, hl::TRAN_AGREED}) {
            SCOPED_TRACE(type);
            if (type == hl::TRAN_AGREED) {
                ASSERT_TRUE(kobtest::SendNoAgreement(*client));
            }
            auto request = client->ReadTransaction();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->Type(), type);
            const kobtest::WireFields fields = request->Fields();
            EXPECT_EQ(fields.Text(hl::FIELD_NICK), "Bob") << "121 forgot the changed nick";
            EXPECT_EQ(fields.Integer(hl::FIELD_ICON), 130u);
            EXPECT_EQ(fields.Integer(hl::FIELD_OPTIONS), c.options);
            EXPECT_EQ(fields.Text(hl::FIELD_AUTO_RESPONSE), c.autoResponse);
            // The text comparison alone may not tell a missing field from an empty one; without a
            // response the field must be left out.
            EXPECT_EQ(fields.Has(hl::FIELD_AUTO_RESPONSE), !c.autoResponse.empty());
        }
    }
}

TEST_F(LaterServersTest, OlderServersGetTheNickChangeWithoutOptions)
{
    LogInTo(kobtest::kServerEras[0]);
    ASSERT_TRUE(client);
    // With a refusal switched on there would be an option to report, so the exact field list below
    // shows that this server is not sent it.
    h.Prefs().SetData("refusechat", true);
    ASSERT_TRUE(h.Post(kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{"Bob", 130})));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Type(), hl::TRAN_USER_CHANGE);
    EXPECT_EQ(FieldIds(*request), (std::vector<uint16_t>{104, 102}));
}

// Real servers clear "away" on every request but 500, whatever version they report; one that
// does not know 500 says so with an error (or never answers), and only then does the root
// listing take over.
TEST_F(LaterServersTest, KeepAliveIs500UnlessTheServerRefusesIt)
{
    // An interval of 1 comes due when the clock is advanced by 60, as the steps below do.
    h.Prefs().SetData("keep_alive", true);
    h.Prefs().SetData("interval", 1);
    const ServerEra eras[] = {kobtest::kServerEras[0], kobtest::kServerEras[5]};
    struct Case {
        const char* name;
        KeepAliveAnswer answer;
    };
    const Case cases[] = {{"accepted", KeepAliveAnswer::Accept},
                          {"refused", KeepAliveAnswer::Refuse},
                          {"never answered", KeepAliveAnswer::Ignore}};
    for (const ServerEra& era : eras) {
        for (const Case& c : cases) {
            // An error and no answer at all must lead to the same end: the next keep-alive is a
            // root listing.
            const bool refused = c.answer != KeepAliveAnswer::Accept;
            SCOPED_TRACE(std::string(era.name) + ", " + c.name);
            LogInTo(era);
            ASSERT_TRUE(client);
            Sentinel();  // the login's replies are all in before the clock moves
            // Cleared after the login has settled, so an alert found below belongs to the
            // keep-alive.
            h.App().Clear();
            h.Clock().Advance(60);
            auto ping = kobtest::AnswerKeepAlive(*client, c.answer, 2s);
            ASSERT_TRUE(ping) << "no 500";
            // That is the 20-byte transaction header and a 2-byte field count of zero.
            EXPECT_EQ(ping->bytes.size(), 22u) << "a keep-alive has no fields";
            // Past the reply time limit, short of the next keep-alive.
            if (c.answer == KeepAliveAnswer::Ignore) h.Clock().Advance(31);
            // The clock is moved from the test's thread, so the test waits for it to be read
            // before it looks at the results.
            ASSERT_TRUE(h.Clock().WaitForReads(4, 2s));
            Sentinel();
            // A refused or unanswered keep-alive is no matter for the user. The text of each alert
            // is reported, so a failure shows what was said.
            for (const kit::Message& m : h.App().All())
                if (m.what == kit::kAlertRequest) ADD_FAILURE() << kit::AlertOf(m).text;
            // Both counts must return to zero even when no reply came: the request that timed out
            // may not linger as a task or as an awaited reply.
            EXPECT_EQ(h.Engine().PendingTaskCount(), 0u);
            EXPECT_EQ(h.Engine().WaitingReplyCount(), 0u);

            // Makes the next keep-alive due, also after the extra 31 of the unanswered case. Its
            // type shows what the engine learned from the first one.
            h.Clock().Advance(60);
            auto next = client->ReadTransaction(2s);
            ASSERT_TRUE(next);
            EXPECT_EQ(next->Type(), refused ? hl::TRAN_FILE_LIST : hl::TRAN_KEEP_ALIVE);
        }
    }
}

// A refusal brings two events, the error reply and the close of the connection. Only the first may
// reach the user.
TEST_F(LaterServersTest, WrongPasswordGivesOneAlertWithTheServerText)
{
    for (const ServerEra& era : {kobtest::kServerEras[0], kobtest::kServerEras[5]}) {
        SCOPED_TRACE(era.name);
        h.App().Clear();
        client = h.ConnectTo(server);
        ASSERT_TRUE(client);
        ASSERT_TRUE(h.Login("guest", "wrong", "N", 128));
        auto login = client->ReadTransactionOfType(hl::TRAN_LOGIN);
        ASSERT_TRUE(login);
        ASSERT_TRUE(kobtest::RefuseLoginAndClose(*client, *login, "Incorrect login."));
        ExpectAlert("Error", "Incorrect login.");
        // Whatever the close says comes before the engine lets go of the connection.
        ASSERT_TRUE(EngineLetGo());
        // The alert that ExpectAlert took is still counted, so 1 means that no other followed.
        EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u) << "a second alert for the close";
    }
    // A kick later on is still reported as one.
    LogIn();
    // The same close after a completed login has no refusal to explain it, so here it does raise
    // an alert.
    client->Close();
    ExpectAlert("Connection was closed...", "Server was stopped or you were kicked.");
}

// The values 151, 200 and 130 have the top bit set in one byte, so a signed read would turn 200
// into -56. At 8 bytes the value sits behind seven zero bytes, so reading only the front would
// give 0.
TEST_F(LaterServersTest, LoginAndUserFieldsAreReadInEveryWidth)
{
    for (const size_t width : {size_t(1), size_t(2), size_t(4), size_t(8)}) {
        SCOPED_TRACE(width);
        client = h.ConnectTo(server);
        ASSERT_TRUE(client);
        ASSERT_TRUE(h.Login("", "", "N", 128));
        auto login = client->ReadTransactionOfType(hl::TRAN_LOGIN);
        ASSERT_TRUE(login);
        // The reply is built by hand, not with ServeLogin, so that the version field can have the
        // width under test.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(login->Id())
                                     .AddBytes(hl::FIELD_VERSION, Wide(151, width))));
        auto version = h.App().Next(H_SERVER_VERSION_RECEIVED);
        ASSERT_TRUE(version);
        // Checked first because the next line goes through the result to read the version.
        ASSERT_TRUE(version->Body<hl::ServerIdentity>());
        EXPECT_EQ(version->Body<hl::ServerIdentity>()->version, 151);

        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_USER_CHANGED)
                                     .AddBytes(hl::FIELD_USER_ID, Wide(200, width))
                                     .AddBytes(hl::FIELD_ICON, Wide(130, width))
                                     .AddBytes(hl::FIELD_USER_FLAGS, Wide(3, width))
                                     .AddText(hl::FIELD_NICK, "Eve")));
        auto changed = h.App().Next(H_USER_CHANGED);
        ASSERT_TRUE(changed);
        EXPECT_EQ(BodyOf<hl::UserChanged>(*changed).user, (hl::User{200, 130, 3, "Eve"}));

        // A chat line that carries a room's ref has to arrive as private chat, with the ref read
        // as 7 in each width.
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                     .AddBytes(hl::FIELD_CHAT_REF, Wide(7, width))
                                     .AddText(hl::FIELD_DATA, "in the room")));
        auto chat = h.App().Next(H_PRVCHAT_TEXT_RECEIVED);
        ASSERT_TRUE(chat);
        EXPECT_EQ(BodyOf<hl::ChatReceived>(*chat).room, 7u);
    }
}

// A server that stops reading fills the socket: the write gives up after its time limit, the
// connection is closed with one alert that says why, and nothing waits for the stuck write.
TEST_F(LaterServersTest, SendThatTheServerNeverTakesClosesTheConnection)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds limit;
        bool closeWhileStuck;
    };
    // In the first case the 300 ms limit ends the write. In the second, 60 s is far beyond the 3 s
    // allowed for Close, so a Close that waited for the write would be caught.
    for (const Case c : {Case{"time limit", 300ms, false}, Case{"close while stuck", 60s, true}}) {
        SCOPED_TRACE(c.name);
        h.Engine().SetSendTimeout(c.limit);
        LogIn();
        h.App().Clear();
        h.Main().Clear();
        // Large lines fill the socket in few posts; the loop's 2000 rounds allow for up to 120 MB.
        const kit::Message line =
            kit::Message::Of(H_SEND_CHAT, hl::SendChat{std::string(60000, 'x'), false});
        // Once a post finds the queue full, the engine's thread is stuck in a write.
        bool stuck = false;
        // Ends when a post finds no room within 200 ms, when an alert shows that the connection
        // was given up, or after 2000 rounds. With the short limit the alert may come first, so
        // `stuck` is asserted only in the other case.
        for (int i = 0; i < 2000 && !stuck && h.App().Count(kit::kAlertRequest) == 0; ++i) {
            stuck = !h.Engine().PostMessage(line, 200ms);
        }
        if (c.closeWhileStuck) {
            ASSERT_TRUE(stuck) << "the socket never filled";
            // Close runs on another thread so that its duration can be bounded. The future comes
            // from std::async, so its destructor waits for Close to return before the block is
            // left.
            auto closing = std::async(std::launch::async, [this] { h.Engine().Close(); });
            ASSERT_EQ(closing.wait_for(3s), std::future_status::ready)
                << "Close waited for the write";
            EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u) << "our own close is no failure";
        } else {
            // The limit of 300 ms is worded as 1 second.
            ExpectAlert("Connection was closed...",
                        "The server took nothing of what was sent to it for 1 second, so the "
                        "connection was closed.");
            // Losing the connection must also empty the user list, not only raise the alert.
            EXPECT_TRUE(h.Main().Next(MSG_REMOVE_ALL_USERS));
            EXPECT_TRUE(EngineLetGo());
            EXPECT_EQ(h.App().Count(kit::kAlertRequest), 1u) << "the lost connection said more";
        }
        // In both cases the server's end has to see the connection go down, not just the engine's
        // own state change.
        EXPECT_TRUE(client->WaitForClientClose(10s));
    }
}

}  // namespace
