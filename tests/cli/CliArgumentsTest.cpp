// The command line: what each good line asks for, and a clear reason for each bad one.

#include "cli/CliArguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Command = CliOptions::Command;
using Outcome = CliArguments::Outcome;

namespace {

using Args = std::vector<std::string>;

CliArguments::Result Parse(const Args& args, const char* envPassword = nullptr)
{
    return CliArguments::Parse(args, [envPassword](const char* name) -> const char* {
        if (std::string(name) == CliArguments::kSocksPasswordVariable) return "socks-secret";
        return std::string(name) == CliArguments::kPasswordVariable ? envPassword : nullptr;
    });
}

TEST(CliArgumentsTest, GoodLinesSayWhatToDo)
{
    struct Case {
        Args args;
        const char* envPassword;
        std::function<void(const CliOptions&)> check;
    };
    const Case cases[] = {
        {{"example.org", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.host, "example.org");
             EXPECT_EQ(o.port, 5500);
             EXPECT_EQ(o.command, Command::Info);
             EXPECT_EQ(o.login, "");
             EXPECT_EQ(o.password, "");
             EXPECT_FALSE(o.nick || o.icon || o.encoding || o.json);
             EXPECT_EQ(o.timeout, 30s);
             EXPECT_FALSE(o.queueTimeout);  // the queue is waited out
         }},
        {{"127.0.0.1:5600", "users"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.host, "127.0.0.1");
             EXPECT_EQ(o.port, 5600);
             EXPECT_EQ(o.command, Command::Users);
         }},
        {{"[::1]:5501", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.host, "::1");
             EXPECT_EQ(o.port, 5501);
         }},
        {{"fe80::1", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.host, "fe80::1");
             EXPECT_EQ(o.port, 5500);
         }},
        {{"hotline://ada:pw%21@example.org:5600/", "info"},
         "from-env",
         [](const CliOptions& o) {
             EXPECT_EQ(o.host, "example.org");
             EXPECT_EQ(o.port, 5600);
             EXPECT_EQ(o.login, "ada");
             EXPECT_EQ(o.password, "pw!");
         }},
        // Options win over the address, and the address over the environment.
        {{"--login", "bob", "--password=opt", "hotline://ada:pw@example.org", "info"},
         "from-env",
         [](const CliOptions& o) {
             EXPECT_EQ(o.login, "bob");
             EXPECT_EQ(o.password, "opt");
         }},
        {{"--login=bob", "example.org", "info"},
         "from-env",
         [](const CliOptions& o) {
             EXPECT_EQ(o.login, "bob");
             EXPECT_EQ(o.password, "from-env");
         }},
        {{"--nick", "Ada", "--icon", "130", "--encoding", "shift-jis", "--json", "--timeout", "2.5",
          "example.org", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.nick, "Ada");
             EXPECT_EQ(o.icon, 130);
             EXPECT_EQ(o.encoding, 12);
             EXPECT_TRUE(o.json);
             EXPECT_EQ(o.timeout, 2500ms);
         }},
        {{"--queue-timeout", "3600", "example.org", "get", "a"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.queueTimeout, std::chrono::milliseconds(3600s));
             EXPECT_EQ(o.timeout, 30s);
         }},
        // After HOST only a whole option word is one: a text may start with dashes.
        {{"example.org", "chat", "--json is -not- an option"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Chat);
             EXPECT_EQ(o.text, "--json is -not- an option");
             EXPECT_FALSE(o.json);
         }},
        {{"example.org", "-q", "get", "-r", "Files", "--timeout=5", "dl", "--login", "ada"},
         "from-env",
         [](const CliOptions& o) {
             EXPECT_TRUE(o.quiet);
             EXPECT_FALSE(o.verbose);
             EXPECT_EQ(o.command, Command::Get);
             EXPECT_TRUE(o.recursive);
             EXPECT_EQ(o.path, "Files");
             EXPECT_EQ(o.localPath, "dl");
             EXPECT_EQ(o.timeout, 5s);
             // An option after HOST wins over the address as one before it does.
             EXPECT_EQ(o.login, "ada");
             EXPECT_EQ(o.password, "from-env");
         }},
        {{"-v", "hotline://bob@example.org", "stat", "a", "--json"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_TRUE(o.verbose && o.json);
             EXPECT_EQ(o.login, "bob");
             EXPECT_EQ(o.path, "a");
         }},
        // After "--" every word is the command's, wherever the "--" stood.
        {{"example.org", "chat", "--", "--json"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.text, "--json");
             EXPECT_FALSE(o.json);
         }},
        {{"--", "example.org", "chat", "-q"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.text, "-q");
             EXPECT_FALSE(o.quiet);
         }},
        {{"tracker", "--json", "tracker.example.org:5498"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Tracker);
             EXPECT_TRUE(o.json);
             EXPECT_EQ(o.host, "tracker.example.org");
         }},
        {{"--", "example.org", "msg", "65535", "hi there"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Msg);
             EXPECT_EQ(o.userId, 65535);
             EXPECT_EQ(o.text, "hi there");
         }},
        {{"example.org", "whois", "1"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Whois);
             EXPECT_EQ(o.userId, 1);
         }},
        {{"example.org", "nick", "Bob"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.text, "Bob");
             EXPECT_FALSE(o.newIcon);
         }},
        {{"example.org", "nick", "Bob", "0"},
         nullptr,
         [](const CliOptions& o) { EXPECT_EQ(o.newIcon, 0); }},
        {{"example.org", "kick", "12"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Kick);
             EXPECT_EQ(o.userId, 12);
         }},
        {{"example.org", "ban", "12"},
         nullptr,
         [](const CliOptions& o) { EXPECT_EQ(o.command, Command::Ban); }},
        {{"example.org", "listen", "0.25"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Listen);
             EXPECT_EQ(o.listenFor, 250ms);
         }},
        {{"example.org", "ls"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Ls);
             EXPECT_EQ(o.path, "");
         }},
        {{"example.org", "mv", "Uploads/a b.txt", "/"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.path, "Uploads/a b.txt");
             EXPECT_EQ(o.destination, "/");
         }},
        {{"example.org", "article-post", "Board/General", "Hi", "Text", "7"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::ArticlePost);
             EXPECT_EQ(o.path, "Board/General");
             EXPECT_EQ(o.subject, "Hi");
             EXPECT_EQ(o.text, "Text");
             EXPECT_EQ(o.replyTo, 7);
         }},
        {{"example.org", "chat-create", "12"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.userId, 12);
             EXPECT_EQ(o.listenFor, 0ms);
         }},
        {{"example.org", "get", "Files/a.zip"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Get);
             EXPECT_EQ(o.path, "Files/a.zip");
             EXPECT_EQ(o.localPath, "");
             EXPECT_FALSE(o.recursive);
         }},
        {{"example.org", "get", "-r", "Files/Music", "dl"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_TRUE(o.recursive);
             EXPECT_EQ(o.path, "Files/Music");
             EXPECT_EQ(o.localPath, "dl");
         }},
        {{"example.org", "put", "./a.zip", "Uploads"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_EQ(o.localPath, "./a.zip");
             EXPECT_EQ(o.path, "Uploads");
             EXPECT_FALSE(o.recursive);
         }},
        {{"example.org", "put", "-r", "./Music", "Uploads"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_TRUE(o.recursive);
             EXPECT_EQ(o.localPath, "./Music");
             EXPECT_EQ(o.path, "Uploads");
         }},
        {{"example.org", "info"},
         nullptr,
         [](const CliOptions& o) { EXPECT_FALSE(o.tls || o.acceptNewCertificate); }},
        {{"--tls", "--accept-new-certificate", "example.org:5600", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_TRUE(o.tls);
             EXPECT_TRUE(o.acceptNewCertificate);
             EXPECT_EQ(o.port, 5600);
         }},
        {{"hotlines://guest@example.org", "info"},
         nullptr,
         [](const CliOptions& o) {
             EXPECT_TRUE(o.tls);
             EXPECT_FALSE(o.acceptNewCertificate);
             EXPECT_EQ(o.port, 5600);
             EXPECT_EQ(o.login, "guest");
         }},
        // The firewall's password only ever comes from its own variable.
        {{"--socks5", "10.0.0.5:1080", "--socks-user", "fw", "example.org", "info"},
         "from-env",
         [](const CliOptions& o) {
             EXPECT_EQ(o.socksHost, "10.0.0.5");
             EXPECT_EQ(o.socksPort, 1080);
             EXPECT_EQ(o.socksUser, "fw");
             EXPECT_EQ(o.socksPassword, "socks-secret");
             EXPECT_EQ(o.password, "from-env");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto result = Parse(c.args, c.envPassword);
        ASSERT_EQ(result.outcome, Outcome::Run) << result.error;
        c.check(result.options);
    }
}

TEST(CliArgumentsTest, BadLinesSayWhatIsWrong)
{
    struct Case {
        Args args;
        const char* error;  // a part of the message
    };
    const Case cases[] = {
        {{}, "no HOST given"},
        {{"--json"}, "no HOST given"},
        {{"example.org"}, "no COMMAND given"},
        {{"example.org", "dance"}, "unknown command \"dance\""},
        {{"example.org", "--frobnicate", "info"}, "unknown command \"--frobnicate\""},
        {{"-q", "example.org", "info", "-v"}, "-q and -v do not go together"},
        {{"example.org", "info", "--timeout"}, "--timeout needs a value"},
        {{"example.org", "info", "--json=1"}, "--json takes no value"},
        {{"--frobnicate", "example.org", "info"}, "unknown option --frobnicate"},
        {{"--login"}, "--login needs a value"},
        {{"--json=yes", "example.org", "info"}, "--json takes no value"},
        {{"--tls=1", "example.org", "info"}, "--tls takes no value"},
        {{"--accept-new-certificate", "example.org", "info"},
         "--accept-new-certificate needs --tls"},
        {{"--socks5", "hotlines://fw:1080", "example.org", "info"}, "--socks5 takes HOST:PORT"},
        {{"--nick", "", "example.org", "info"}, "--nick may not be empty"},
        {{"--icon", "65536", "example.org", "info"}, "--icon takes a number from 0 to 65535"},
        {{"--icon", "-1", "example.org", "info"}, "--icon takes a number"},
        {{"--encoding", "Klingon", "example.org", "info"}, "unknown encoding \"Klingon\""},
        {{"--timeout", "0", "example.org", "info"}, "--timeout takes"},
        {{"--timeout", "1e3", "example.org", "info"}, "--timeout takes"},
        {{"--timeout", "86401", "example.org", "info"}, "--timeout takes"},
        {{"--queue-timeout", "0", "example.org", "get", "a"}, "--queue-timeout takes"},
        {{"--queue-timeout", "soon", "example.org", "get", "a"}, "--queue-timeout takes"},
        {{"--queue-timeout"}, "--queue-timeout needs a value"},
        {{"example.org:0", "info"},
         "bad HOST[:PORT] \"example.org:0\": The port must be a number from 1 to 65535."},
        {{"example.org:65536", "info"}, "\": The port must be a number from 1 to 65535."},
        {{"[::1]:0", "info"}, "\": The port must be"},
        {{"hotline://example.org:0/", "info"}, "\": The port must be"},
        {{"example.org:", "info"}, "bad HOST"},
        {{"example.org:55x", "info"}, "bad HOST"},
        {{"[::1", "info"}, "bad HOST"},
        {{"[::1]5500", "info"}, "bad HOST"},
        {{"hotline://", "info"}, "bad HOST"},
        {{"hotline://example.org/Files/x", "info"}, "bad HOST"},
        {{"hotline://bob:s3cret@example.org:99999/", "info"},
         "\"hotline://...@example.org:99999/\""},
        {{"bob:s3cret@example.org", "info"}, "bad HOST[:PORT] \"...@example.org\""},
        {{"example.org", "info", "extra"}, "usage: info"},
        {{"example.org", "chat"}, "usage: chat TEXT"},
        {{"example.org", "chat", "a", "b"}, "usage: chat TEXT"},
        {{"example.org", "chat", ""}, "TEXT may not be empty"},
        {{"example.org", "msg", "5"}, "usage: msg USERID TEXT"},
        {{"example.org", "msg", "0", "hi"}, "USERID takes a number from 1 to 65535"},
        {{"example.org", "msg", "12x", "hi"}, "USERID takes"},
        {{"example.org", "whois", "65536"}, "USERID takes"},
        {{"example.org", "kick", "-3"}, "USERID takes"},
        {{"example.org", "nick", "Bob", "icon"}, "ICON takes a number"},
        {{"example.org", "nick", "", "3"}, "NICK may not be empty"},
        {{"example.org", "listen"}, "usage: listen SECONDS"},
        {{"example.org", "listen", "0"}, "SECONDS takes"},
        {{"example.org", "listen", "-1"}, "SECONDS takes"},
        {{"example.org", "listen", "1."}, "SECONDS takes"},
        {{"example.org", "listen", "soon"}, "SECONDS takes"},
        {{"example.org", "ls", "a\\b"}, "a name in a path may not hold \\"},
        {{"example.org", "stat", "/"}, "stat: PATH names no file or folder"},
        {{"example.org", "rm", "//"}, "rm: PATH names no file or folder"},
        {{"example.org", "mv", "a"}, "usage: mv PATH DESTFOLDER"},
        {{"example.org", "articles", "/"}, "CATEGORY names no news category"},
        {{"example.org", "article", "Board/General", "0"}, "ID takes a number from 1 to 65535"},
        {{"example.org", "article-post", "Board", "", "text"}, "SUBJECT may not be empty"},
        {{"example.org", "article-post", "Board", "Hi", "text", "x"}, "REPLY-ID takes"},
        {{"example.org", "chat-create", "12", "0"}, "chat-create: SECONDS takes"},
        {{"example.org", "get"}, "usage: get [-r] REMOTE [LOCALDIR]"},
        {{"example.org", "get", "-r"}, "usage: get [-r] REMOTE [LOCALDIR]"},
        {{"example.org", "put", "-r"}, "usage: put [-r] LOCALFILE [REMOTEFOLDER]"},
        {{"example.org", "put", "-r", ""}, "put: LOCALFILE may not be empty"},
        {{"example.org", "get", "-r", "/"}, "get: PATH names no file or folder"},
        {{"example.org", "get", "/"}, "get: PATH names no file or folder"},
        {{"example.org", "put", ""}, "put: LOCALFILE may not be empty"},
        {{"--socks5", "example.org", "example.org", "info"}, "--socks5 takes HOST:PORT"},
        {{"--socks5", "hotline://fw:1080", "example.org", "info"}, "--socks5 takes HOST:PORT"},
        {{"--socks-user", "fw", "example.org", "info"}, "--socks-user needs --socks5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto result = Parse(c.args);
        EXPECT_EQ(result.outcome, Outcome::BadUsage);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(CliArgumentsTest, HelpAndVersionComeBeforeEverythingElse)
{
    EXPECT_EQ(Parse({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(Parse({"--json", "-h", "--frobnicate"}).outcome, Outcome::Help);
    EXPECT_EQ(Parse({"--version"}).outcome, Outcome::Version);
    EXPECT_EQ(Parse({"--json", "--version", "h", "users"}).outcome, Outcome::Version);
    EXPECT_EQ(Parse({"example.org", "users", "--help"}).outcome, Outcome::Help);
    EXPECT_EQ(Parse({"example.org", "chat", "--", "--help"}).outcome, Outcome::Run);
    const std::string help = CliArguments::HelpText();
    for (const char* word : {"info",
                             "users",
                             "chat TEXT",
                             "msg USERID TEXT",
                             "whois USERID",
                             "nick NICK [ICON]",
                             "kick USERID",
                             "ban USERID",
                             "listen SECONDS",
                             "--login",
                             "--password",
                             "KOBALTRINE_PASSWORD",
                             "--nick",
                             "--icon",
                             "--encoding",
                             "Shift-JIS",
                             "--json",
                             "--timeout",
                             "--queue-timeout SECONDS",
                             "--tls",
                             "--accept-new-certificate",
                             "hotlines://",
                             "Exit status",
                             "ls [PATH]",
                             "stat PATH",
                             "mkdir PATH",
                             "rm PATH",
                             "mv PATH DESTFOLDER",
                             "news",
                             "post TEXT",
                             "bundles [PATH]",
                             "articles CATEGORY",
                             "article CATEGORY ID",
                             "article-post CATEGORY SUBJECT TEXT [REPLY-ID]",
                             "article-rm CATEGORY ID",
                             "chat-create USERID",
                             "get REMOTE",
                             "put LOCALFILE",
                             "--socks5",
                             "--socks-user",
                             "KOBALTRINE_SOCKS_PASSWORD",
                             "\"/\""}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

}  // namespace
