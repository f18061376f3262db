// The terminal client waits for exactly the reply of its own request: against a server that
// answers out of order, and against one that never answers.

#include "CliRunFixture.h"
#include "OutOfOrderReplies.h"

#include "engine/HLProtocol.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using F = kobtest::FakeHotlineConnection;

namespace {

TEST_F(CliRunTest, ARefusalThatComesAfterAnotherReplyStillFailsTheCommand)
{
    auto process = Run({Address(), "mkdir", "Existing"});
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    // The login's own requests answered out of order too.
    auto login = client->ReadTransactionOfType(hl::TRAN_LOGIN);
    ASSERT_TRUE(login);
    ASSERT_TRUE(client->Send(F::Reply(login->Id()).AddInt16(hl::FIELD_VERSION, 190)));
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_USER_CHANGE));
    auto users = client->ReadTransactionOfType(hl::TRAN_USER_LIST);
    auto mode = client->ReadTransaction();
    ASSERT_TRUE(users && mode);
    kobtest::OutOfOrderReplies replies(*client);
    replies.Hold(
        F::Reply(users->Id()).AddBytes(hl::FIELD_USER_ENTRY, F::UserEntry(1, 128, 0, "Ada")));
    replies.Hold(F::Reply(mode->Id(), 1));
    ASSERT_TRUE(replies.Flush());

    auto mkdir = client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER);
    ASSERT_TRUE(mkdir);
    EXPECT_EQ(mkdir->Fields().Text(hl::FIELD_FILE_NAME), "Existing");
    // Nothing follows it: the client waits for the mkdir's own reply.
    EXPECT_TRUE(client->ExpectSilence(100ms));
    // A reply to a later request (as to a listing sent after the mkdir) comes first.
    replies.Hold(F::Reply(mkdir->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, "That folder exists."));
    replies.Hold(F::Reply(mkdir->Id() + 1));
    ASSERT_TRUE(replies.Flush());

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, "kobaltrine-cli: That folder exists.\n");
    EXPECT_EQ(outcome.out, "");
}

TEST_F(CliRunTest, ARequestTheServerNeverAnswersEndsWithinTheTimeLimit)
{
    auto process = Run({"--timeout", "0.5", Address(), "mkdir", "New"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_MAKE_FOLDER));
    const auto outcome = process->Wait(10s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, "kobaltrine-cli: the server does not answer this request\n");
    EXPECT_TRUE(client->WaitForClientClose());
}

}  // namespace
