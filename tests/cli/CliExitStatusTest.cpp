// Every kind of failure ends with its own exit status, as the manual page's table says: a
// script tells a refused login from a server that is not there, and either from a timeout.

#include "CliRunFixture.h"
#include "FakeFileTree.h"

#include "cli/CliTable.h"
#include "engine/ByteOrder.h"
#include "engine/HLProtocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
namespace fs = std::filesystem;

namespace {

using F = FakeHotlineConnection;

// The table drives one client process per case. The client is started first, then the case's
// script plays the server on this thread, and only then are the status, standard error and
// standard output compared. Two kinds of refusal and three points at which the connection can drop
// sit side by side, because their statuses differ though the events look alike: a refused login
// ends with 5 and a refused command with 6.
TEST_F(CliRunTest, EachKindOfFailureHasItsOwnExitStatus)
{
    // The inner block ends this server's life before any client runs, and only its port number is
    // kept. A connection to that port is then expected to be refused, without having to guess an
    // unused number.
    uint16_t gonePort = 0;
    {
        FakeHotlineServer gone;
        ASSERT_TRUE(gone.Start());
        gonePort = gone.Port();
    }
    const std::string nobody = "127.0.0.1:" + std::to_string(gonePort);
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "@" stands for the fake server's address
        // What the fake server does with the client; nothing when it never gets there.
        std::function<void(FakeHotlineServer&)> serve;
        int status;
        std::string err;  // a part of standard error
    };
    // Wraps a script so that it starts with a client already logged in. The script is captured by
    // value because the returned function is stored in the table and outlives the argument it was
    // made from. A failed assertion inside leaves only the lambda, not the test.
    auto loggedIn = [this](const std::function<void(F&)>& then) {
        return [this, then](FakeHotlineServer&) {
            auto client = LogIn();
            ASSERT_TRUE(client);
            then(*client);
        };
    };
    const Case cases[] = {
        {"a bad command line", {"@", "dance"}, {}, 2, "unknown command"},
        {"nothing listens at the address", {nobody, "info"}, {}, 3, "Connection refused"},
        {"a name that never resolves",
         {"no-such-host.invalid", "info"},
         {},
         3,
         "Could not resolve"},
        {"the server hangs up at the handshake",
         {"@", "info"},
         [](FakeHotlineServer& s) {
             // The close falls within the handshake, so it counts as a server that could not be
             // reached, status 3. The same close after the login request, two cases further on,
             // gives 8.
             auto client = s.Accept();
             ASSERT_TRUE(client && client->ReadHandshake());
             client->Close();
         },
         3,
         ""},
        {"the login is refused",
         {"--login", "ada", "@", "users"},
         [this](FakeHotlineServer&) {
             // The refusal is scripted through the fixture's login, so the handshake succeeds and
             // only the login fails. The server's own words must reach standard error.
             F::LoginScript script;
             script.loginError = 1;
             script.errorText = "Incorrect login.";
             EXPECT_TRUE(LogIn(script));
         },
         5,
         "Incorrect login."},
        {"the server hangs up at the login",
         {"@", "users"},
         [](FakeHotlineServer& s) {
             // The login request is read before the close, so the client is surely past the
             // handshake and waiting for the login's answer when the connection goes.
             auto client = s.Accept();
             ASSERT_TRUE(client && client->AcceptHandshake());
             ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_LOGIN));
             client->Close();
         },
         8,
         "Server was stopped or you were kicked."},
        {"the server refuses the command",
         {"@", "ls", "Secret"},
         loggedIn([](F& client) {
             // The reply carries the request's id, which ties it to the listing, and the 1 makes
             // it an error reply. The login has succeeded by then, so the status is 6 and not 5.
             auto request = client.ReadTransactionOfType(hl::TRAN_FILE_LIST);
             ASSERT_TRUE(request);
             client.Send(F::Reply(request->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, "No."));
         }),
         6,
         "No."},
        {"the server does not answer the command",
         {"--timeout", "0.5", "@", "ls"},
         loggedIn([](F& client) {
             // The pause of 1.5 seconds is three times the client's 0.5 second timeout. Returning
             // sooner would end the life of the connection object held by the wrapper, and a lost
             // connection is another case, with status 8 instead of 7.
             EXPECT_TRUE(client.ReadTransactionOfType(hl::TRAN_FILE_LIST));
             // Still connected when the client gives up.
             std::this_thread::sleep_for(1500ms);
         }),
         7,
         "the server does not answer this request"},
        {"the server does not answer the login",
         {"--timeout", "0.5", "@", "info"},
         [](FakeHotlineServer& s) {
             // The same timeout one step earlier: the handshake is answered but the login is not.
             // The status is 7 again, but the message names the limit given on the command line.
             auto client = s.Accept();
             ASSERT_TRUE(client && client->AcceptHandshake());
             EXPECT_TRUE(client->ReadTransactionOfType(hl::TRAN_LOGIN));
             std::this_thread::sleep_for(1500ms);
         },
         7,
         "no answer from the server within 0.5 seconds"},
        {"the connection is lost during the command",
         {"@", "ls"},
         loggedIn([](F& client) {
             // Reading the request first places the close while the command is pending, rather
             // than before it was sent.
             EXPECT_TRUE(client.ReadTransactionOfType(hl::TRAN_FILE_LIST));
             client.Close();
         }),
         8,
         "Server was stopped or you were kicked."},
        {"the server closes while listening (a kick)",
         {"@", "listen", "20"},
         loggedIn([](F& client) { client.Close(); }),
         8,
         "Server was stopped or you were kicked."},
        {"cat of a folder",
         {"@", "cat", "Uploads"},
         loggedIn([](F& client) {
             // The client asks for a listing before it prints a file, and the entry's type "fldr"
             // tells it that the name is a folder. No further request is served here, so the
             // client has to stop on the listing alone.
             auto listing = client.ReadTransactionOfType(hl::TRAN_FILE_LIST);
             ASSERT_TRUE(listing);
             kobtest::FakeFileTree::Node folder;
             folder.name = "Uploads";
             folder.type = "fldr";
             client.Send(F::Reply(listing->Id())
                             .AddBytes(hl::FIELD_FOLDER_ENTRY,
                                       kobtest::FakeFileTree::EntryRecord(folder, false)));
         }),
         10,
         "\"Uploads\" is a folder; cat prints text files"},
        {"a local file that cannot be read",
         {"@", "put", "/nonexistent/file"},
         {},
         1,
         "cannot read the file"},
    };
    // Holds the statuses the cases expect, for the comparison with the documented table after the
    // loop.
    std::set<int> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are copied because the cases are const. Only an argument that is exactly
        // "@" is replaced by the address.
        std::vector<std::string> args = c.args;
        for (std::string& arg : args)
            if (arg == "@") arg = Address();
        auto process = Run(args);
        // Calling an empty std::function would throw, so cases in which the client never reaches
        // the server skip this step. When an assertion inside the script fails, the checks below
        // still run and show what the client said.
        if (c.serve) c.serve(server);
        const auto outcome = process->Wait();
        // A client that did not end has no status to compare, so the rest of the table is given up
        // here.
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        // A failure must leave standard output empty, so that a script reading it never takes an
        // error for a result.
        EXPECT_EQ(outcome.out, "");
        seen.insert(c.status);
    }
    // Every status the table documents (but the signals', the certificate's and the
    // transfer's, which their own tests end with) is one of these cases.
    for (const CliTable::ExitStatus& status : CliTable::kExitStatuses) {
        // Success is no failure, and a status above 128 stands for a signal: by the shells'
        // convention an interrupt, signal 2, gives 130.
        if (status.code == 0 || status.code > 128 ||
            status.code == int(CliTable::Exit::Certificate) ||
            status.code == int(CliTable::Exit::Transfer))
            continue;
        // A status added to the table without a case above, or an exception in the condition
        // before this, fails here. The check goes one way only: it does not look for cases whose
        // status the table lacks.
        EXPECT_TRUE(seen.contains(status.code)) << status.code;
    }
}

// -q leaves only results and errors; -v tells the protocol's steps on standard error, and
// neither changes standard output.
TEST_F(CliRunTest, QuietAndVerboseChangeOnlyWhatGoesToStandardError)
{
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> errHas;
        bool errEmpty;
    };
    // An empty folder gives ls nothing to print, so without options and with -q both streams stay
    // empty. With -v each listed part must occur somewhere in standard error; their order is not
    // checked.
    const Case cases[] = {
        {{}, {}, true},
        {{"-q"}, {}, true},
        {{"-v"},
         {"kobaltrine-cli: * connecting to 127.0.0.1:", "* connected; handshake done",
          "* logging in as a guest", "* logged in; server version 190", "* 0 users online",
          "* answer: a file list of 0 entries", "* disconnecting"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args{Address(), "ls"};
        // After HOST, as options may be.
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto process = Run(args);
        auto client = LogIn();
        ASSERT_TRUE(client);
        auto request = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
        ASSERT_TRUE(request);
        // A reply without any entry field is a valid empty listing, which the "0 entries" of the
        // verbose case rests on.
        client->Send(F::Reply(request->Id()));
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.empty(), c.errEmpty) << outcome.err;
        for (const std::string& part : c.errHas)
            EXPECT_NE(outcome.err.find(part), std::string::npos) << part << "\n" << outcome.err;
    }
}

// -v counts the entries of a news list as the engine gives them.
TEST_F(CliRunTest, VerboseCountsTheEntriesOfANewsList)
{
    auto process = Run({Address(), "bundles", "-v"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    auto request = client->ReadTransactionOfType(hl::TRAN_NEWS_DIR_LIST);
    ASSERT_TRUE(request);
    auto reply = F::Reply(request->Id());
    for (const std::string name : {"Board", "Games"}) {
        // A bundle record is a two-byte type, a two-byte count, a length byte and the name:
        // "Board" takes 2 + 2 + 1 + 5 = 10 bytes.
        hl::Bytes bundle;
        hl::PutU16(bundle, hl::kNewsBundle);
        hl::PutU16(bundle, 1);
        bundle.push_back(uint8_t(name.size()));
        hl::PutBytes(bundle, name);
        // Each bundle goes into a field of its own with the same id, so the client must count
        // repeated fields to arrive at 2.
        reply.AddBytes(hl::FIELD_NEWS_PATH, bundle);
    }
    client->Send(reply);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("* answer: a news list of 2 entries"), std::string::npos)
        << outcome.err;
}

// -v names what it waits for and counts a file list's entries, from the engine's typed events.
TEST_F(CliRunTest, VerboseNamesTheWaitsAndCountsTheEntriesOfAFileList)
{
    auto process = Run({Address(), "ls", "-v"});
    auto client = LogIn();
    ASSERT_TRUE(client);
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_LIST);
    ASSERT_TRUE(request);
    auto reply = F::Reply(request->Id());
    for (const std::string name : {"a.txt", "b.txt"}) {
        // A file entry has a four-letter type and a four-letter creator, then the size, a zero and
        // the name's length in four bytes each, then the name: 20 + 5 = 25 bytes for "a.txt".
        // Unlike in a news record, the name's length is not a single byte.
        hl::Bytes entry;
        hl::PutBytes(entry, "TEXTttxt");
        hl::PutU32(entry, 1);  // size
        hl::PutU32(entry, 0);
        hl::PutU32(entry, uint32_t(name.size()));
        hl::PutBytes(entry, name);
        reply.AddBytes(hl::FIELD_FOLDER_ENTRY, entry);
    }
    client->Send(reply);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const char* part : {"* waiting: Logging in", "* answer: a file list of 2 entries"})
        EXPECT_NE(outcome.err.find(part), std::string::npos) << part << "\n" << outcome.err;
}

}  // namespace
