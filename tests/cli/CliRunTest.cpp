// The terminal client as a program, against the fake server on loopback: what it sends, what
// it prints, and how it ends.

#include "CliRunFixture.h"

#include "engine/HLProtocol.h"
#include "kit/NetListener.h"
#include "store/HPrefs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kobtest::CliProcess;
using kobtest::CliRunTest;
using kobtest::Complemented;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using kobtest::ReadWhole;
namespace fs = std::filesystem;

namespace {

TEST_F(CliRunTest, InfoLogsInWithTheSettingsAndLeavesTheSettingsFileAlone)
{
    auto process = Make({"--login", "admin", "--encoding", "MacRoman", Address(), "info"},
                        {{"KOBALTRINE_PASSWORD", "s3cret"}});
    // The desktop program's settings, with a nick and icon of their own.
    const fs::path settingsFile = process->ConfigHome() / "kobaltrine" / HPrefs::kFileName;
    {
        HPrefs prefs(HPrefs::kFileName, "", HPrefs::Environment{},
                     process->ConfigHome() / "kobaltrine");
        prefs.SetData("nick", std::string("FromFile"));
        prefs.SetData("icon", int32_t(140));
    }
    const std::string settingsBefore = ReadWhole(settingsFile);
    ASSERT_FALSE(settingsBefore.empty());
    ASSERT_TRUE(process->Start());

    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    // "Café" in Mac OS Roman, with the wire's line break.
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT)
                                 .AddText(hl::FIELD_DATA, "Be nice.\rCaf\x8E.")));
    FakeHotlineConnection::LoginScript script;
    script.serverName = "Test Server";
    script.version = 191;
    auto seen = client->ServeLogin(script);
    ASSERT_TRUE(seen);
    // Running a command agrees: a later server lists the user only after 121.
    auto agreed = client->ReadTransactionOfType(hl::TRAN_AGREED);
    ASSERT_TRUE(agreed);
    EXPECT_EQ(agreed->Fields().Text(hl::FIELD_NICK), "FromFile");

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Server: Test Server\nVersion: 191\nAgreement:\nBe nice.\nCafé.\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(client->WaitForClientClose());

    const kobtest::WireFields login = seen->login.Fields();
    EXPECT_EQ(login.Text(hl::FIELD_LOGIN), Complemented("admin"));
    EXPECT_EQ(login.Text(hl::FIELD_PASSWORD), Complemented("s3cret"));
    EXPECT_EQ(login.Text(hl::FIELD_NICK), "FromFile");
    EXPECT_EQ(login.Integer(hl::FIELD_ICON), 140u);

    // The encoding option applied to this run only; the private copy is gone.
    EXPECT_EQ(ReadWhole(settingsFile), settingsBefore);
    EXPECT_TRUE(fs::is_empty(process->RuntimeDir()));
}

TEST_F(CliRunTest, UsersAsTextAndAsJson)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {
        FakeHotlineConnection::UserEntry(1, 128, 0, "Ada"),
        // Above 32767, and a nick in Shift_JIS (日本).
        FakeHotlineConnection::UserEntry(40000, 200, 2, "\x93\xFA\x96\x7B"),
    };
    struct Case {
        bool json;
        const char* expected;
    };
    const Case cases[] = {
        {false,
         "   ID  ICON FLAGS NICK\n"
         "    1   128     0 Ada\n"
         "40000   200     2 日本\n"},
        {true,
         "{\"type\":\"user\",\"id\":1,\"icon\":128,\"flags\":0,\"nick\":\"Ada\"}\n"
         "{\"type\":\"user\",\"id\":40000,\"icon\":200,\"flags\":2,\"nick\":\"日本\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? "json" : "text");
        std::vector<std::string> args{"--nick", "Me", "--encoding", "Shift-JIS"};
        if (c.json) args.push_back("--json");
        args.insert(args.end(), {Address(), "users"});
        auto process = Run(args);
        auto client = LogIn(script);
        ASSERT_TRUE(client);
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.expected);
    }
}

TEST_F(CliRunTest, CommandsSendTheirRequestAndReportTheAnswer)
{
    struct Case {
        std::vector<std::string> command;
        uint16_t type;
        std::function<void(const kobtest::WireFields&)> check;
        const char* refusal;  // the server refuses with this text, or nullptr
        // Servers answer chat and nick changes only when they fail: the client waits for
        // nothing. Every other request waits for its own reply.
        bool answered = true;
    };
    const Case cases[] = {
        {{"chat", "one\ntwo"},
         hl::TRAN_CHAT_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_DATA), "one\rtwo");
             EXPECT_FALSE(f.Has(hl::FIELD_CHAT_REF));
             EXPECT_FALSE(f.Has(hl::FIELD_CHAT_OPTIONS));
         },
         nullptr,
         false},
        {{"chat", "/me waves"},
         hl::TRAN_CHAT_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_CHAT_OPTIONS), 1u);
             EXPECT_EQ(f.Text(hl::FIELD_DATA), "waves");
         },
         nullptr,
         false},
        // "/me" alone is no action, and what follows "/me " is sent as it is, spaces too.
        {{"chat", "/me"},
         hl::TRAN_CHAT_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_FALSE(f.Has(hl::FIELD_CHAT_OPTIONS));
             EXPECT_EQ(f.Text(hl::FIELD_DATA), "/me");
         },
         nullptr,
         false},
        {{"chat", "/me  waves twice"},
         hl::TRAN_CHAT_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_CHAT_OPTIONS), 1u);
             EXPECT_EQ(f.Text(hl::FIELD_DATA), " waves twice");
         },
         nullptr,
         false},
        {{"chat", "/mewaves"},
         hl::TRAN_CHAT_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_FALSE(f.Has(hl::FIELD_CHAT_OPTIONS));
             EXPECT_EQ(f.Text(hl::FIELD_DATA), "/mewaves");
         },
         nullptr,
         false},
        {{"msg", "5", "hi"},
         hl::TRAN_MESSAGE_SEND,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_USER_ID), 5u);
             EXPECT_EQ(f.Text(hl::FIELD_DATA), "hi");
         },
         nullptr},
        {{"msg", "7", "hi"}, hl::TRAN_MESSAGE_SEND, nullptr, "No such user."},
        {{"nick", "Bob", "130"},
         hl::TRAN_USER_CHANGE,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Text(hl::FIELD_NICK), "Bob");
             EXPECT_EQ(f.Integer(hl::FIELD_ICON), 130u);
         },
         nullptr,
         false},
        // Without an icon the nick keeps the one of the login.
        {{"nick", "Bob"},
         hl::TRAN_USER_CHANGE,
         [](const kobtest::WireFields& f) { EXPECT_EQ(f.Integer(hl::FIELD_ICON), 150u); },
         nullptr,
         false},
        {{"kick", "5"},
         hl::TRAN_USER_KICK,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_USER_ID), 5u);
             EXPECT_FALSE(f.Has(hl::FIELD_OPTIONS));
         },
         nullptr},
        {{"kick", "5"}, hl::TRAN_USER_KICK, nullptr, "You are not allowed to disconnect users."},
        {{"ban", "5"},
         hl::TRAN_USER_KICK,
         [](const kobtest::WireFields& f) {
             EXPECT_EQ(f.Integer(hl::FIELD_USER_ID), 5u);
             EXPECT_EQ(f.Integer(hl::FIELD_OPTIONS), 1u);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.command));
        std::vector<std::string> args{"--icon", "150", Address()};
        args.insert(args.end(), c.command.begin(), c.command.end());
        auto process = Run(args);
        auto client = LogIn();
        ASSERT_TRUE(client);
        auto request = client->ReadTransactionOfType(c.type);
        ASSERT_TRUE(request);
        if (c.check) c.check(request->Fields());
        if (c.refusal) {
            ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id(), 1)
                                         .AddText(hl::FIELD_ERROR_TEXT, c.refusal)));
        } else if (c.answered) {
            ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())));
        }
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.out, "");
        if (c.refusal) {
            EXPECT_EQ(outcome.status, 6);
            EXPECT_EQ(outcome.err, std::string("kobaltrine-cli: ") + c.refusal + "\n");
        } else {
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
        }
        EXPECT_TRUE(client->WaitForClientClose());
    }
}

TEST_F(CliRunTest, WhoisShowsTheInformationTextOrJustTheUser)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {FakeHotlineConnection::UserEntry(3, 128, 0, "Ada")};
    struct Case {
        const char* info;  // nullptr: the reply carries no text
        const char* expected;
    };
    const Case cases[] = {
        {"Address: 127.0.0.1\rIdle: 2 minutes", "Ada [3]\nAddress: 127.0.0.1\nIdle: 2 minutes\n"},
        {nullptr, "Ada [3]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto process = Run({Address(), "whois", "3"});
        auto client = LogIn(script);
        ASSERT_TRUE(client);
        auto request = client->ReadTransactionOfType(hl::TRAN_USER_GET_INFO);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Fields().Integer(hl::FIELD_USER_ID), 3u);
        auto reply = FakeHotlineConnection::Reply(request->Id());
        if (c.info) reply.AddText(hl::FIELD_NICK, "Ada").AddText(hl::FIELD_DATA, c.info);
        ASSERT_TRUE(client->Send(reply));
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.expected);
    }
}

TEST_F(CliRunTest, ARefusedLoginEndsWithTheServersText)
{
    auto process = Run({"--login", "admin", Address(), "users"}, {{"KOBALTRINE_PASSWORD", "no"}});
    FakeHotlineConnection::LoginScript script;
    script.loginError = 1;
    script.errorText = "Incorrect login.";
    auto client = LogIn(script);
    ASSERT_TRUE(client);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "kobaltrine-cli: Incorrect login.\n");
    EXPECT_EQ(outcome.out, "");
    // No user list was asked for: the client just went.
    EXPECT_FALSE(client->ReadTransaction(200ms));
    EXPECT_TRUE(client->WaitForClientClose());
}

TEST_F(CliRunTest, AServerThatIsNotThereIsAFailureThatSaysWhatFailedAndWhy)
{
    uint16_t port = 0;
    {
        FakeHotlineServer gone;
        ASSERT_TRUE(gone.Start());
        port = gone.Port();
    }
    const std::string address = "127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string address;
        std::string err;
    };
    // ".invalid" never resolves.
    const Case cases[] = {
        {address, "kobaltrine-cli: Could not connect to " + address + ": Connection refused\n"},
        {"no-such-host.invalid", "kobaltrine-cli: Could not resolve no-such-host.invalid\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto process = Run({c.address, "info"});
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(CliRunTest, ASilentServerRunsIntoTheTimeLimit)
{
    auto process = Run({"--timeout", "0.5", Address(), "info"});
    auto client = server.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake());
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_LOGIN));
    const auto outcome = process->Wait(10s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 7);
    EXPECT_EQ(outcome.err, "kobaltrine-cli: no answer from the server within 0.5 seconds\n");
    EXPECT_TRUE(client->WaitForClientClose());
}

TEST_F(CliRunTest, ListenPrintsWhatArrivesUntilTheTimeIsUp)
{
    FakeHotlineConnection::LoginScript script;
    script.users = {FakeHotlineConnection::UserEntry(1, 128, 0, "Ada")};
    auto process = Run({Address(), "listen", "1.5"});
    auto client = LogIn(script);
    ASSERT_TRUE(client);
    using F = FakeHotlineConnection;
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_USER_CHANGED)
                                 .AddInt16(hl::FIELD_USER_ID, 20)
                                 .AddInt16(hl::FIELD_ICON, 131)
                                 .AddText(hl::FIELD_NICK, "Eve")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "\r          Eve:  hello\rall")));
    // A server must not be able to send the terminal control sequences.
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "\r          Eve:  \x1b]0;owned\x07")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                                 .AddInt16(hl::FIELD_USER_ID, 20)
                                 .AddText(hl::FIELD_NICK, "Eve")
                                 .AddText(hl::FIELD_DATA, "psst")));
    ASSERT_TRUE(client->Send(
        F::Unsolicited(hl::TRAN_MESSAGE_RECEIVED).AddText(hl::FIELD_DATA, "Maintenance at noon.")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_USER_CHANGED)
                                 .AddInt16(hl::FIELD_USER_ID, 1)
                                 .AddInt16(hl::FIELD_ICON, 128)
                                 .AddInt16(hl::FIELD_USER_FLAGS, 1)
                                 .AddText(hl::FIELD_NICK, "Ada")));
    // Chat ids are unsigned 32-bit: one real server picks random ones.
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_INVITATION)
                                 .AddInt32(hl::FIELD_CHAT_REF, 3550880145u)
                                 .AddInt16(hl::FIELD_USER_ID, 20)
                                 .AddText(hl::FIELD_NICK, "Eve")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddInt32(hl::FIELD_CHAT_REF, 3550880145u)
                                 .AddText(hl::FIELD_DATA, "in the room")));
    ASSERT_TRUE(
        client->Send(F::Unsolicited(hl::TRAN_NEWS_POSTED).AddText(hl::FIELD_DATA, "\rNew post")));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_USER_LEAVE).AddInt16(hl::FIELD_USER_ID, 20)));

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "Eve [20] joined (icon 131)\n"
              "          Eve:  hello\nall\n"
              "          Eve:  ^[]0;owned^G\n"
              "Message from Eve [20]: psst\n"
              "Message from the server: Maintenance at noon.\n"
              "Ada [1] changed (icon 128, flags 1)\n"
              "Eve [20] invites you to private chat 3550880145\n"
              "[chat 3550880145] in the room\n"
              "News: New post\n"
              "Eve [20] left\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(client->WaitForClientClose());
}

TEST_F(CliRunTest, ListenEndsAtOnceWhenTheServerCloses)
{
    auto process = Run({"--json", Address(), "listen", "30"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                 .AddText(hl::FIELD_DATA, "\r bye")));
    client->Close();
    const auto outcome = process->Wait(10s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 8);
    EXPECT_EQ(outcome.out, "{\"type\":\"chat\",\"text\":\" bye\"}\n");
    EXPECT_EQ(outcome.err, "kobaltrine-cli: Server was stopped or you were kicked.\n");
}

TEST_F(CliRunTest, BadUsageAndHelpNeedNoServer)
{
    auto bad = Run({Address(), "msg", "zero", "hi"});
    const auto badOutcome = bad->Wait();
    ASSERT_TRUE(badOutcome.ended);
    EXPECT_EQ(badOutcome.status, 2);
    EXPECT_EQ(badOutcome.err.rfind("kobaltrine-cli: USERID takes a number from 1 to 65535\n", 0),
              0u)
        << badOutcome.err;
    EXPECT_FALSE(server.Accept(200ms));

    auto help = Run({"--help"});
    const auto helpOutcome = help->Wait();
    ASSERT_TRUE(helpOutcome.ended);
    EXPECT_EQ(helpOutcome.status, 0);
    EXPECT_EQ(helpOutcome.out.rfind("usage: kobaltrine-cli [options] HOST[:PORT] COMMAND", 0), 0u);
}

}  // namespace
