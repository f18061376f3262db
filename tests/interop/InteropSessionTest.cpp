// Logging in, users, chat, messages and private chat rooms on the real servers.

#include "EngineHarness.h"
#include "InteropFixture.h"
#include "InteropRelay.h"

#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "engine/PrivateChatMessages.h"
#include "engine/SessionMessages.h"

#include <filesystem>
#include <sstream>
#include <thread>

#include <signal.h>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kobtest {
namespace {

using namespace std::chrono_literals;

TEST_P(InteropTest, LoginRightAndWrong)
{
    const auto guest = Cli({"users"});
    ASSERT_EQ(guest.status, 0) << guest.err;
    EXPECT_NE(guest.out.find("Guest"), std::string::npos) << guest.out;

    const auto admin = Admin({"users"}, Run().With({"--nick", Unique("admin")}));
    EXPECT_EQ(admin.status, 0) << admin.err;

    // One error, in the server's words: mobius "Incorrect login.", phxd "Password is incorrect."
    // (after which phxd closes the connection).
    const auto wrong = Cli(
        {"users"}, Run().With({"--login", "admin"}).Env("KOBALTRINE_PASSWORD", "not-the-password"));
    EXPECT_TRUE(FailsWith(wrong, peer.mobius ? "Incorrect login." : "Password is incorrect."));
    EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << wrong.err;
}

// A script tells a refused login from a server that is not there, and both from a refused
// command; -q, -v and options after HOST work on every server alike.
TEST_P(InteropTest, ExitStatusesTellFailuresApart)
{
    // A loopback port that nothing listens on: taken from the system, then let go.
    uint16_t freePort = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
        freePort = ntohs(address.sin_port);
        close(fd);
    }
    const auto nobody = Cli({"users"}, Run().At("127.0.0.1:" + std::to_string(freePort)));
    EXPECT_TRUE(FailsWith(nobody, "Connection refused"));
    EXPECT_EQ(nobody.status, 3);

    // phxd closes the connection after its refusal: still a refused login, not a lost one.
    const auto wrong = Cli(
        {"users"}, Run().With({"--login", "admin"}).Env("KOBALTRINE_PASSWORD", "not-the-password"));
    EXPECT_TRUE(FailsWith(wrong, peer.mobius ? "Incorrect login." : "Password is incorrect."));
    EXPECT_EQ(wrong.status, 5);

    const auto refused = Cli({"rm", "readme.txt"});
    EXPECT_TRUE(FailsWith(refused, "You are not allowed to delete files."));
    EXPECT_EQ(refused.status, 6);

    const auto quiet = Cli({"-q", "stat", "readme.txt", "--json"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(quiet.out.find("{\"type\":\"file_info\",\"name\":\"readme.txt\""), std::string::npos)
        << quiet.out;
    EXPECT_NE(quiet.out.find(",\"size\":62,"), std::string::npos) << quiet.out;

    const auto verbose = Cli({"users", "-v"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("kobaltrine-cli: * logged in"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.out.find("Guest"), std::string::npos) << verbose.out;
}

TEST_P(InteropTest, ChatActionMessageInfoNickBroadcastAndKick)
{
    // The listener is an account of its own that may be kicked (the administrator may not).
    const std::string account = Unique("kickable");
    ASSERT_EQ(Admin({"account-new", account, "--allow", "read-chat,send-chat,any-name"}).status, 0);
    const std::string listener = Unique("ear");
    std::unique_ptr<CliProcess> ear;
    const auto id = StartListening(&ear, {"listen", "40"},
                                   Run().With({"--login", account, "--nick", listener}), listener);
    ASSERT_TRUE(id) << "the listener never showed in the user list";
    const std::string speaker = Unique("mouth");
    const Run speaking = Run().Admin().With({"--nick", speaker});

    ASSERT_EQ(Cli({"chat", "plain line " + speaker}, speaking).status, 0);
    ASSERT_EQ(Cli({"chat", "/me waves " + speaker}, speaking).status, 0);
    ASSERT_EQ(Cli({"msg", std::to_string(*id), "private " + speaker}, speaking).status, 0);
    const auto info = Cli({"whois", std::to_string(*id)}, speaking);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(listener), std::string::npos) << info.out;
    // A nick change within one connection: the listener sees it as one.
    const std::string renamed = Unique("renamed");
    auto nick = Start({"nick", renamed}, speaking);
    EXPECT_EQ(nick->Wait(20s).status, 0);
    ASSERT_EQ(Cli({"broadcast", "all hear " + speaker}, speaking).status, 0);

    // Both servers cut the nick of a chat line to 13 characters.
    const std::string said = ":  plain line " + speaker;
    EXPECT_TRUE(WaitFor([&] {
        const std::string out = OutputSoFar(*ear);
        return out.find(said) != std::string::npos &&
               out.find("*** " + speaker + " waves " + speaker) != std::string::npos &&
               out.find("private " + speaker) != std::string::npos &&
               out.find("is now " + renamed) != std::string::npos &&
               out.find("all hear " + speaker) != std::string::npos;
    })) << OutputSoFar(*ear);
    // mobius says "changed" again after every login though nothing changed: never printed.
    std::istringstream lines(OutputSoFar(*ear));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(speaker + " [", 0) == 0) {
            EXPECT_EQ(line.find(" changed ("), std::string::npos) << line;
        }
    }

    // Kicked: the listener ends at once, not at its 40 seconds, and says why.
    ASSERT_EQ(Cli({"kick", std::to_string(*id)}, speaking).status, 0);
    const auto ended = ear->Wait(15s);
    EXPECT_TRUE(ended.ended);
    EXPECT_NE(ended.status, 0) << ended.out;
    EXPECT_EQ(Admin({"account-rm", account}).status, 0);
}

TEST_P(InteropTest, PrivateChatCreateInviteJoinChatLeaveWithASecondClient)
{
    // The second client is the engine itself, answering the invitation as the windows do.
    EngineHarness other;
    const std::string guestNick = Unique("invitee");
    if (peer.tls) GTEST_SKIP() << "the same rooms as the plain connection";
    ASSERT_TRUE(other.Connect(peer.port, peer.host));
    ASSERT_TRUE(other.App().Next(H_CONNECTED, 10s));
    const auto [login, password] = AdminLogin();
    ASSERT_TRUE(other.Login(login, password, guestNick, 130));
    if (auto agreement = other.App().Next(H_AGREEMENT_RECEIVED, 5s);
        agreement && agreement->Body<hl::AgreementReceived>() &&
        agreement->Body<hl::AgreementReceived>()->awaitsAnswer) {
        other.Post(kit::Message(H_AGREE));
    }
    const auto id = UserId(guestNick);
    ASSERT_TRUE(id);

    const std::string creator = Unique("host");
    auto room =
        Start({"chat-create", std::to_string(*id), "25"}, Run().Admin().With({"--nick", creator}));
    auto invitation = other.App().Next(MSG_PRVCHAT_INVITATION, 15s);
    ASSERT_TRUE(invitation);
    const auto* invited = invitation->Body<hl::PrivateChatInvitation>();
    ASSERT_TRUE(invited);
    const uint32_t pcref = invited->room;
    EXPECT_EQ(invited->inviterNick, creator);
    ASSERT_TRUE(other.Post(kit::Message::Of(H_PRVCHAT_JOIN, hl::PrivateChatJoin{pcref, false})));
    auto members = other.App().Next(H_PRVCHAT_USER_LIST, 10s);
    ASSERT_TRUE(members);
    const auto* list = members->Body<hl::PrivateChatMembers>();
    ASSERT_TRUE(list);
    bool creatorListed = false;
    for (const hl::User& member : list->members)
        creatorListed = creatorListed || member.nick == creator;
    EXPECT_TRUE(creatorListed) << "the room lists the one who made it, by name";

    EXPECT_TRUE(WaitFor([&] {
        return OutputSoFar(*room).find(guestNick + " [" + std::to_string(*id) + "] is here") !=
               std::string::npos;
    })) << OutputSoFar(*room);
    ASSERT_TRUE(other.Post(
        kit::Message::Of(H_SEND_PRVCHAT, hl::PrivateChatSend{pcref, "hello room " + guestNick})));
    EXPECT_TRUE(WaitFor([&] {
        return OutputSoFar(*room).find("hello room " + guestNick) != std::string::npos;
    })) << OutputSoFar(*room);
    ASSERT_TRUE(other.Post(kit::Message::Of(H_PRVCHAT_LEAVE, hl::PrivateChatRoom{pcref})));
    EXPECT_TRUE(WaitFor([&] {
        return OutputSoFar(*room).find(guestNick + " [" + std::to_string(*id) + "] left") !=
               std::string::npos;
    })) << OutputSoFar(*room);
    // The creator's own row has its nick, not a stand-in.
    const std::string out = OutputSoFar(*room);
    EXPECT_EQ(out.find("member: User "), std::string::npos) << out;
    EXPECT_NE(out.find("member: " + creator), std::string::npos) << out;
    room->Signal(SIGINT);
    room->Wait(10s);
}

TEST_P(InteropTest, AgreementAndServerInformation)
{
    const auto info = Cli({"info"});
    ASSERT_EQ(info.status, 0) << info.err;
    if (peer.mobius) {
        EXPECT_NE(info.out.find("Server: mobius test server"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("This is the agreement text."), std::string::npos) << info.out;
    } else {
        // phxd sends no agreement and no version.
        EXPECT_NE(info.out.find("Server: phxd test server"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Agreement: (none)"), std::string::npos) << info.out;
    }
}

TEST_P(InteropTest, AChatLineOverTheRequestLimitIsRefusedHereAndTheSessionLives)
{
    // mobius reads at most 64 KiB for one transaction and ends the session over a longer one.
    const auto said = Cli({"chat", std::string(70000, 'x')});
    EXPECT_NE(said.status, 0);
    EXPECT_FALSE(said.err.empty());
    // The next run is served as ever.
    EXPECT_EQ(Cli({"users"}).status, 0);
}

TEST_P(InteropTest, ReconnectAfterTheServerGoesAwayAndComesBack)
{
    InteropRelay relay(peer.host, peer.port);
    ASSERT_TRUE(relay.Start());
    auto ear =
        Start({"listen", "40"},
              Run().Admin().With({"--reconnect", "--nick", Unique("again")}).At(relay.Address()));
    ASSERT_TRUE(WaitFor([&] { return relay.ControlConnections() >= 1; }));
    std::this_thread::sleep_for(2s);
    relay.GoDown();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(relay.ComeBack());
    EXPECT_TRUE(WaitFor([&] { return relay.ControlConnections() >= 2; }, 30s)) << OutputSoFar(*ear);
    ear->Signal(SIGINT);
    const auto ended = ear->Wait(10s);
    EXPECT_TRUE(ended.ended);
    EXPECT_NE(ended.err.find("reconnect"), std::string::npos) << ended.err;
}

INSTANTIATE_TEST_SUITE_P(Servers, InteropTest, ::testing::Values("mobius", "phxd", "phxd_tls"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kobtest
