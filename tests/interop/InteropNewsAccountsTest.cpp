// News, accounts, the tracker, TLS trust and a long silence on the real servers.

#include "InteropFixture.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <signal.h>
#include <stdlib.h>

namespace kobtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Adds nothing to the fixture, but gives the cases a suite name that INSTANTIATE_TEST_SUITE_P
// below binds to server names. Each of the five TEST_P cases runs once per name, so three names
// make fifteen runs, and a case skips itself where its server lacks the feature.
class InteropNews : public InteropTest {};

TEST_P(InteropNews, FlatNewsReadAndPost)
{
    const auto before = Cli({"news"});
    ASSERT_EQ(before.status, 0) << before.err;
    // The two kinds of server start with different news, so the expected text depends on the peer.
    // It has to be there before this test posts anything.
    EXPECT_NE(before.out.find(peer.mobius ? "First flat news post on mobius."
                                          : "Second post, for ordering checks."),
              std::string::npos)
        << before.out;
    // The text must differ from everything already in the news, or the search after posting would
    // succeed without the post. Nothing here removes it again, so it stays on the server.
    const std::string text = "posted by " + Unique("poster");
    ASSERT_EQ(Cli({"post", text}).status, 0);
    const auto after = Cli({"news"});
    EXPECT_NE(after.out.find(text), std::string::npos) << after.out;
}

TEST_P(InteropNews, ThreadedNewsReadPostReplyAndDelete)
{
    if (!peer.mobius) GTEST_SKIP() << "phxd has no threaded news";
    const auto bundles = Cli({"bundles"});
    ASSERT_EQ(bundles.status, 0) << bundles.err;
    EXPECT_NE(bundles.out.find("General/"), std::string::npos) << bundles.out;
    EXPECT_NE(bundles.out.find("Testing"), std::string::npos) << bundles.out;
    // The JSON form is asked for because the checks need the parent ids as well as the subjects.
    const auto listed = Cli({"articles", "General/Announcements"}, Run().With({"--json"}));
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"subject\":\"Re: Hello threaded news\""), std::string::npos);
    EXPECT_NE(listed.out.find("\"parent\":1"), std::string::npos) << listed.out;
    const auto read = Cli({"article", "General/Announcements", "1"});
    EXPECT_NE(read.out.find("First threaded article."), std::string::npos) << read.out;

    // A post, a reply to it and a reply to the reply: each sits under its parent.
    const std::string subject = Unique("thread");
    ASSERT_EQ(Admin({"article-post", "Testing", subject, "the first"}).status, 0);
    // Lists the category afresh on each call and returns the article's id and its parent's id, or
    // nullopt when no row matches. The server assigns the ids, so the test has to look up each new
    // article before it can reply to it or delete it.
    auto idOf = [&](const std::string& title) -> std::optional<std::pair<int, int>> {
        const auto articles = Cli({"articles", "Testing"}, Run().With({"--json"}));
        std::smatch match;
        // The match stays within one output line, so id, parent and subject belong together as
        // long as each article has its own line. The quote before the title keeps a search for "X"
        // from matching "Re: X". The title goes into the pattern unescaped and so must hold no
        // regex metacharacters.
        const std::regex row("\"id\":([0-9]+),\"parent\":([0-9]+),[^\\n]*\"subject\":\"" + title +
                             "\"");
        if (!std::regex_search(articles.out, match, row)) return std::nullopt;
        return std::pair{std::stoi(match[1]), std::stoi(match[2])};
    };
    const auto first = idOf(subject);
    ASSERT_TRUE(first);
    // A parent of 0 marks an article that starts a thread.
    EXPECT_EQ(first->second, 0);
    // The trailing argument is the id of the article replied to; the first post left it out and
    // landed at the top level.
    ASSERT_EQ(Admin({"article-post", "Testing", "Re: " + subject, "the reply",
                     std::to_string(first->first)})
                  .status,
              0);
    const auto reply = idOf("Re: " + subject);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->second, first->first);
    ASSERT_EQ(Admin({"article-post", "Testing", "Re: Re: " + subject, "deeper",
                     std::to_string(reply->first)})
                  .status,
              0);
    const auto deeper = idOf("Re: Re: " + subject);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->second, reply->first);

    // Only the deepest article goes, since the reply above it is still needed for the guest's
    // refused attempt.
    ASSERT_EQ(Admin({"article-rm", "Testing", std::to_string(deeper->first)}).status, 0);
    EXPECT_FALSE(idOf("Re: Re: " + subject));
    // A guest may not delete.
    EXPECT_NE(Cli({"article-rm", "Testing", std::to_string(reply->first)}).status, 0);
}

TEST_P(InteropNews, AccountsAsAdministratorAndRefusedAsGuest)
{
    // One account is carried through the whole test: created, read, used to log in, changed, used
    // again and deleted. The steps depend on that order.
    const std::string login = Unique("acct");
    // Made with the right to send private messages, which is bit 40 on both servers.
    ASSERT_EQ(Admin({"account-new", login, "--password-from-env", "KOB_SECRET", "--allow",
                     "send-message,download-file"},
                    Run().Env("KOB_SECRET", "s3cret"))
                  .status,
              0);
    const auto read = Admin({"account", login});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("Messaging: send-message"), std::string::npos) << read.out;
    // Servers send the stored hash: nothing is said of the password.
    EXPECT_EQ(read.out.find("password"), std::string::npos) << read.out;
    // The guest account serves as a cross-check: the same right must be read correctly from an
    // account this test did not create.
    const auto guest = Admin({"account", "guest"});
    EXPECT_NE(guest.out.find("Messaging: send-message"), std::string::npos) << guest.out;

    // The new account sends a private message to someone online.
    const std::string listener = Unique("reader");
    std::unique_ptr<CliProcess> ear;
    // The listener has to be online before the message is sent, because msg addresses it by the
    // user id obtained here.
    const auto id =
        StartListening(&ear, {"listen", "20"}, Run().Admin().With({"--nick", listener}), listener);
    ASSERT_TRUE(id);
    // These login settings are used twice: to send the message now, and after the account is
    // changed to show that the same password still logs in.
    const Run asNew = Run().With({"--login", login}).Env("KOBALTRINE_PASSWORD", "s3cret");
    const auto sent = Cli({"msg", std::to_string(*id), "from " + login}, asNew);
    EXPECT_EQ(sent.status, 0) << sent.err;
    // The message reaches the listener's output some time after msg has returned, so the output is
    // polled instead of read once.
    EXPECT_TRUE(WaitFor([&] {
        return OutputSoFar(*ear).find("from " + login) != std::string::npos;
    })) << OutputSoFar(*ear)
        << ReadWhole(ear->ConfigHome().parent_path() / "stderr");
    ear->Signal(SIGINT);
    ear->Wait(10s);

    // A change of its name and rights keeps the password: on mobius as it is, on phxd (which
    // stores whatever comes as the password) only with the password given again.
    const auto renamed =
        Admin({"account-set", login, "--name", "Renamed", "--deny", "download-file"});
    // Both branches end with the same name and rights on the account, so the checks that follow
    // hold for either server. On phxd the first attempt must fail locally or remotely with that
    // message before the second one supplies the password.
    if (peer.mobius) {
        EXPECT_EQ(renamed.status, 0) << renamed.err;
    } else {
        EXPECT_TRUE(FailsWith(renamed, "give the password again"));
        EXPECT_EQ(Admin({"account-set", login, "--name", "Renamed", "--deny", "download-file",
                         "--password-from-env", "KOB_SECRET"},
                        Run().Env("KOB_SECRET", "s3cret"))
                      .status,
                  0);
    }
    EXPECT_EQ(Cli({"users"}, asNew).status, 0) << "the password still works";
    const auto changed = Admin({"account", login});
    EXPECT_NE(changed.out.find("name: Renamed"), std::string::npos) << changed.out;
    EXPECT_EQ(changed.out.find("download-file"), std::string::npos) << changed.out;

    if (peer.mobius) {
        const auto list = Admin({"accounts"});
        EXPECT_NE(list.out.find(login), std::string::npos) << list.out;
        EXPECT_TRUE(FailsWith(Cli({"accounts"}), "You are not allowed to view accounts."));
    }
    EXPECT_NE(Cli({"account", login}).status, 0) << "a guest may not read accounts";
    EXPECT_NE(Cli({"account-rm", login}).status, 0) << "a guest may not delete accounts";
    // Deletion is proved by the next read failing, as the same command succeeded for this login
    // earlier.
    ASSERT_EQ(Admin({"account-rm", login}).status, 0);
    EXPECT_NE(Admin({"account", login}).status, 0);
    EXPECT_NE(Cli({"broadcast", "from a guest"}).status, 0);
}

TEST_P(InteropNews, TrustOnFirstUseAndAChangedCertificate)
{
    if (!peer.tls) GTEST_SKIP() << "only phxd offers TLS";
    // Without the option, an unknown certificate is refused and shown.
    auto process = std::make_unique<CliProcess>(
        Local() / "tls-run", std::vector<std::string>{"--tls", peer.Address(), "users"});
    ASSERT_TRUE(process->Start());
    const auto refused = process->Wait(30s);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("SHA-256"), std::string::npos) << refused.err;
    // Trusted once, known after.
    auto trusting = std::make_unique<CliProcess>(
        Local() / "tls-run2",
        std::vector<std::string>{"--tls", "--accept-new-certificate", peer.Address(), "users"});
    ASSERT_TRUE(trusting->Start());
    ASSERT_EQ(trusting->Wait(30s).status, 0);
    const fs::path known = trusting->DataHome() / "kobaltrine" / "known_servers";
    ASSERT_TRUE(fs::exists(known));
    // The record is kept as the client wrote it, so that only the fingerprint in it needs to be
    // altered later.
    const std::string line = ReadWhole(known);
    auto again = std::make_unique<CliProcess>(
        Local() / "tls-run2", std::vector<std::string>{"--tls", peer.Address(), "users"});
    ASSERT_TRUE(again->Start());
    EXPECT_EQ(again->Wait(30s).status, 0);
    // Another fingerprint on record stands for a changed certificate: refused, both shown.
    const std::regex fingerprint("([0-9A-Fa-f]{2}:){31}[0-9A-Fa-f]{2}");
    std::string other;
    // Builds 32 pairs joined by 31 colons, 95 characters in all, the same shape as a real
    // fingerprint. The first pass adds no colon.
    for (int i = 0; i < 32; ++i) other += std::string(i ? ":" : "") + "AB";
    // Replacing just the fingerprint leaves the rest of the record intact, so it still applies to
    // this server and the client sees a mismatch instead of an unknown host.
    WriteWhole(known, std::regex_replace(line, fingerprint, other));
    auto moved = std::make_unique<CliProcess>(
        Local() / "tls-run2", std::vector<std::string>{"--tls", peer.Address(), "users"});
    ASSERT_TRUE(moved->Start());
    const auto refusedAgain = moved->Wait(30s);
    EXPECT_NE(refusedAgain.status, 0);
    EXPECT_NE(refusedAgain.err.find("AB:AB:AB"), std::string::npos) << refusedAgain.err;
}

TEST_P(InteropNews, TheTrackerListsMobius)
{
    if (!peer.mobius) GTEST_SKIP() << "mobius is the server registered on the tracker";
    const auto tracker = TrackerAddress();
    ASSERT_TRUE(tracker);
    // mobius registers at its start; the listing may lag it by a moment.
    CliProcess::Outcome listed;
    EXPECT_TRUE(WaitFor(
        [&] {
            // Each attempt is a new process in a new directory, because one run gives a single
            // listing. A failed start counts as not yet and is tried again.
            auto process = std::make_unique<CliProcess>(
                Local() / Unique("tracker"), std::vector<std::string>{"tracker", *tracker});
            if (!process->Start()) return false;
            listed = process->Wait(20s);
            return listed.status == 0 && listed.out.find("mobius test server") != std::string::npos;
        },
        30s))
        << listed.out << listed.err;
    EXPECT_NE(listed.out.find(std::to_string(peer.port)), std::string::npos) << listed.out;
}

// The last argument turns the parameter into the test's suffix, as in
// Servers/InteropNews.FlatNewsReadAndPost/mobius. Such names may hold only letters, digits and
// underscores, which is why it is phxd_tls with an underscore.
INSTANTIATE_TEST_SUITE_P(Servers, InteropNews, ::testing::Values("mobius", "phxd", "phxd_tls"),
                         [](const auto& info) { return std::string(info.param); });

// A listener through minutes of silence: the keep-alive holds the connection on both servers.
TEST(InteropLong, ListenThroughMinutesOfSilence)
{
    // This is a plain TEST without the InteropTest fixture, so it checks for the servers and
    // manages its temporary directory itself.
    if (!PeersNamed()) GTEST_SKIP() << "the servers are not named";
    std::vector<std::unique_ptr<CliProcess>> ears;
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal. Afterwards it holds the path of the new directory.
    char pattern[] = "/tmp/kobaltrine-interop-long-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // Both listeners are started before either is waited for, so their silences overlap and the
    // test takes about as long as one of them.
    for (const char* name : {"mobius", "phxd"}) {
        const auto peer = FindPeer(name);
        ASSERT_TRUE(peer);
        ears.push_back(std::make_unique<CliProcess>(
            root / name, std::vector<std::string>{peer->Address(), "listen", "200"}));
        ASSERT_TRUE(ears.back()->Start());
    }
    for (auto& ear : ears) {
        // The limit exceeds the 200 given to listen, so a healthy client ends by itself and a hung
        // one shows up as not ended.
        const auto ended = ear->Wait(260s);
        EXPECT_TRUE(ended.ended);
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(ended.err.find("closed"), std::string::npos) << ended.err;
    }
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing and failing the test.
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace kobtest
