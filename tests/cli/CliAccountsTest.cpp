// The account commands and the broadcast of the terminal client: their command lines, and the
// program against the fake server's accounts and another client that hears the broadcast.

#include "CliRunFixture.h"
#include "FakeAccounts.h"

#include "cli/CliArguments.h"
#include "engine/AccessBits.h"
#include "engine/AccessRights.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kobtest::CliProcess;
using kobtest::CliRunTest;
using kobtest::FakeAccounts;
using kobtest::FakeHotlineConnection;

namespace {

using Args = std::vector<std::string>;

CliArguments::Result Parse(Args args)
{
    args.insert(args.begin(), "example.org");
    return CliArguments::Parse(args, [](const char* name) -> const char* {
        if (std::string(name) == "NEWPW") return "s3cret";
        if (std::string(name) == "EMPTY") return "";
        return nullptr;
    });
}

std::vector<int> Bits(std::initializer_list<AccessBits::Bit> bits)
{
    return std::vector<int>(bits.begin(), bits.end());
}

TEST(CliAccountArguments, GoodLinesSayWhatToChange)
{
    auto o = Parse({"account-set", "bob", "--name", "Bob B", "--password-from-env", "NEWPW",
                    "--allow", "upload-file", "send-chat,read-chat", "--deny=delete-file"});
    ASSERT_EQ(o.outcome, CliArguments::Outcome::Run) << o.error;
    EXPECT_EQ(o.options.command, CliOptions::Command::AccountSet);
    EXPECT_EQ(o.options.account, "bob");
    EXPECT_EQ(o.options.accountName, "Bob B");
    EXPECT_EQ(o.options.accountPassword, "s3cret");
    EXPECT_EQ(o.options.allow,
              Bits({AccessBits::UploadFile, AccessBits::SendChat, AccessBits::ReadChat}));
    EXPECT_EQ(o.options.deny, Bits({AccessBits::DeleteFile}));

    o = Parse({"account-set", "bob", "--password-from-env=EMPTY"});
    ASSERT_EQ(o.outcome, CliArguments::Outcome::Run) << o.error;
    EXPECT_EQ(o.options.accountPassword, "") << "an empty one removes the password";
    EXPECT_FALSE(o.options.accountName);

    o = Parse({"account-new", "carol", "--allow", "all"});
    ASSERT_EQ(o.outcome, CliArguments::Outcome::Run) << o.error;
    EXPECT_EQ(o.options.allow.size(), AccessRights::All().size());
    EXPECT_FALSE(o.options.accountPassword);

    o = Parse({"broadcast", "Restart at noon"});
    ASSERT_EQ(o.outcome, CliArguments::Outcome::Run) << o.error;
    EXPECT_EQ(o.options.text, "Restart at noon");
}

TEST(CliAccountArguments, BadLinesSayWhy)
{
    const std::pair<Args, std::string> cases[] = {
        {{"account-set", "bob", "--password", "hunter2"},
         "account-set: a password is not taken on the command line; use --password-from-env "
         "VAR"},
        {{"account-set", "bob", "--password-from-env", "UNSET"},
         "account-set: the environment variable UNSET is not set"},
        {{"account-set", "bob", "--allow", "fly"},
         "account-set: unknown right \"fly\" (see --help for the words)"},
        {{"account-new", "bob", "--deny", "send-chat"}, "account-new: unknown option --deny"},
        {{"account-set", "--name", "x"}, "account-set: LOGIN comes first and may not be empty"},
        {{"account-set", "bob", "stray"}, "account-set: unexpected \"stray\""},
        {{"account-set", "bob", "--name"}, "account-set: --name needs a value"},
        {{"account", ""}, "account: LOGIN may not be empty"},
        {{"account-rm"}, "usage: account-rm LOGIN"},
        {{"broadcast", ""}, "broadcast: TEXT may not be empty"},
    };
    for (const auto& [args, error] : cases) {
        const auto result = Parse(args);
        EXPECT_EQ(result.outcome, CliArguments::Outcome::BadUsage) << args[0];
        EXPECT_EQ(result.error, error);
    }
}

// Runs the client with this command as the administrator and answers its account requests
// from the fake server's accounts until it leaves.
class CliAccountsRunTest : public CliRunTest {
protected:
    // options go before the server's address.
    CliProcess::Outcome Admin(std::vector<std::string> command, CliProcess::Environment env = {},
                              std::vector<std::string> options = {})
    {
        options.insert(options.end(), {"--login", "admin", Address()});
        command.insert(command.begin(), options.begin(), options.end());
        env.push_back({"KOBALTRINE_PASSWORD", "secret"});
        auto process = Run(std::move(command), std::move(env));
        auto client = LogIn();
        EXPECT_TRUE(client);
        while (client && client->IsOpen()) {
            auto request = client->ReadTransaction(1s);
            if (!request) continue;
            if (!FakeAccounts::Handles(request->Type())) {
                client->DropOrFail(*request, "an account request");
                continue;
            }
            if (auto reply = accounts.Answer(*request)) client->Send(*reply);
        }
        return process->Wait();
    }

    FakeAccounts accounts;
};

TEST_F(CliAccountsRunTest, AnAdministratorEditsTheAccounts)
{
    auto outcome = Admin({"accounts"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "admin            password     Administrator\n"
              "guest            no password  Guest\n"
              "ada              password     Ada Lovelace\n");

    outcome = Admin({"account-new", "bob", "--password-from-env", "NEWPW", "--allow",
                     "download-file,send-chat"},
                    {{"NEWPW", "pw"}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_TRUE(accounts.Find("bob"));
    EXPECT_EQ(accounts.Find("bob")->password, "pw");
    EXPECT_EQ(accounts.Find("bob")->name, "bob");

    // What the change does not name stays: the name, the password, the other rights.
    outcome = Admin({"account-set", "bob", "--allow", "upload-file", "--deny", "send-chat"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(accounts.Find("bob")->access, FakeAccounts::Bit(AccessBits::DownloadFile) |
                                                FakeAccounts::Bit(AccessBits::UploadFile));
    EXPECT_EQ(accounts.Find("bob")->password, "pw");

    outcome = Admin({"account", "bob"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "login: bob\nname: bob\nFiles: download-file, upload-file\n"
              "Chat: none\nNews: none\nUsers: none\nMessaging: none\nAdministration: none\n");

    outcome = Admin({"account-rm", "admin"});
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, std::string("kobaltrine-cli: ") + FakeAccounts::kAdminText + "\n");
    outcome = Admin({"account-rm", "bob"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(accounts.Find("bob"));
    outcome = Admin({"account", "bob"});
    EXPECT_EQ(outcome.status, 6);
    EXPECT_EQ(outcome.err, std::string("kobaltrine-cli: ") + FakeAccounts::kNoSuchText + "\n");
}

TEST_F(CliAccountsRunTest, AServerWithoutTheListSaysItDoesNotAnswer)
{
    accounts.SetListSupport(FakeAccounts::ListSupport::Unanswered);
    const auto outcome = Admin({"accounts"}, {}, {"--timeout", "0.5"});
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, "kobaltrine-cli: the server does not answer this request\n");
}

TEST_F(CliRunTest, ABroadcastReachesAnotherClient)
{
    auto listener = Run({Address(), "listen", "2"});
    auto heard = LogIn();
    ASSERT_TRUE(heard);
    auto sender = Run({"--login", "admin", Address(), "broadcast", "Restart\nat noon"});
    auto admin = LogIn();
    ASSERT_TRUE(admin);
    auto broadcast = admin->ReadTransactionOfType(hl::TRAN_USER_BROADCAST);
    ASSERT_TRUE(broadcast);
    const std::string text = broadcast->Fields().Text(hl::FIELD_DATA);
    EXPECT_EQ(text, "Restart\rat noon");
    ASSERT_TRUE(admin->Send(FakeHotlineConnection::Reply(broadcast->Id())));
    ASSERT_TRUE(heard->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_BROADCAST).AddText(hl::FIELD_DATA, text)));
    const auto sent = sender->Wait();
    EXPECT_EQ(sent.status, 0) << sent.err;
    const auto outcome = listener->Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Message from the server: Restart\nat noon"), std::string::npos)
        << outcome.out;
}

}  // namespace
