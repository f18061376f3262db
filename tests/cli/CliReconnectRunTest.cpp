// listen --reconnect against the fake server: a closed connection is taken up again with the
// same login and nick, and a kick ends it for good.
#include "CliRunFixture.h"

namespace {

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;

TEST_F(CliRunTest, ListenReconnectComesBackAfterALossAndStopsAfterAKick)
{
    auto process =
        Run({"--nick", "Ada", "--login", "ada", "--reconnect", Address(), "listen", "30"});
    FakeHotlineConnection::LoginSeen first, second;
    auto client = LogIn({}, &first);
    ASSERT_TRUE(client);
    using F = FakeHotlineConnection;
    ASSERT_TRUE(
        client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, "\r one")));
    client->Close();

    // The first wait is two seconds at most.
    client = LogIn({}, &second);
    ASSERT_TRUE(client);
    const auto firstFields = first.login.Fields();
    const auto secondFields = second.login.Fields();
    EXPECT_EQ(secondFields.Text(hl::FIELD_NICK), "Ada");
    EXPECT_EQ(secondFields.Text(hl::FIELD_LOGIN), firstFields.Text(hl::FIELD_LOGIN));
    ASSERT_TRUE(
        client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED).AddText(hl::FIELD_DATA, "\r two")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "You have been kicked.")));
    client->Close();

    const auto outcome = process->Wait(10s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 8);
    EXPECT_EQ(outcome.out, " one\n two\nMessage from the server: You have been kicked.\n");
    EXPECT_EQ(outcome.err,
              "kobaltrine-cli: Server was stopped or you were kicked.\n"
              "kobaltrine-cli: reconnecting in 2 s\n"
              "kobaltrine-cli: Server was stopped or you were kicked.\n");
    EXPECT_FALSE(server.Accept(300ms)) << "a kick is not tried again";
}

// A server that drops every connection right after the login: each drop is a failed try, so
// the waits grow, and a listen that ends disconnected says so in its status.
TEST_F(CliRunTest, ListenReconnectWaitsLongerAfterEachDropRightAfterTheLoginAndEndsInAFailure)
{
    auto process = Run({"--reconnect", Address(), "listen", "9"});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto client = LogIn();
        ASSERT_TRUE(client);
        client->Close();
    }
    const auto outcome = process->Wait(10s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_NE(outcome.status, 0) << outcome.err;
    const std::string lost = "kobaltrine-cli: Server was stopped or you were kicked.\n";
    EXPECT_EQ(outcome.err, lost + "kobaltrine-cli: reconnecting in 2 s\n" + lost +
                               "kobaltrine-cli: reconnecting in 4 s\n" + lost +
                               "kobaltrine-cli: not reconnecting: the listen time ends before "
                               "the next try\n");
    EXPECT_FALSE(server.Accept(300ms));
}

}  // namespace
