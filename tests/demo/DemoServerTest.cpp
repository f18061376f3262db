// The demo server program as scripts/run.sh starts it, tried with the terminal client: what
// a first run shows (users, files, news), downloads that arrive byte for byte, and what
// clients add.

#include "../cli/CliProcess.h"
#include "DemoServerProcess.h"
#include "DemoSite.h"
#include "EngineHarness.h"

#include "engine/HLMessages.h"
#include "engine/SessionMessages.h"
#include "engine/UserMessages.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kobtest::CliProcess;
using kobtest::DemoServerProcess;

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The local addresses of the listening TCP sockets on `port`, as the system lists them
// ("0100007F" is 127.0.0.1), from /proc/net/tcp and tcp6.
std::vector<std::string> ListeningAddresses(uint16_t port)
{
    std::vector<std::string> found;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", unsigned(port));
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string slot, local, remote, state;
            row >> slot >> local >> remote >> state;
            const size_t colon = local.find(':');
            if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == wanted) {
                found.push_back(local.substr(0, colon));
            }
        }
    }
    return found;
}

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kobaltrine-demo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        server = std::make_unique<DemoServerProcess>(root / "server");
        ASSERT_TRUE(server->Start());
        const auto taken = server->WaitForPort();
        ASSERT_TRUE(taken.has_value());
        port = *taken;
        demo::FillDemoSite(site);
    }

    void TearDown() override
    {
        server.reset();
        std::error_code error;
        fs::remove_all(root, error);
    }

    // One run of the terminal client against the demo server.
    // `command` may start with options, which go before the address.
    CliProcess::Outcome Cli(std::vector<std::string> command)
    {
        const auto options = std::find_if(command.begin(), command.end(), [](const auto& word) {
            return word.rfind("--", 0) != 0;
        });
        command.insert(options, "127.0.0.1:" + std::to_string(port));
        CliProcess process(root / ("cli" + std::to_string(runs++)), std::move(command));
        EXPECT_TRUE(process.Start());
        return process.Wait(std::chrono::seconds(30));
    }

    std::string Succeeds(std::vector<std::string> command)
    {
        const CliProcess::Outcome outcome = Cli(std::move(command));
        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    }

    std::string DemoBytes(const demo::DemoFileTree::Levels& folder, const std::string& name)
    {
        const auto file = site.files.Get(folder, name);
        return file && file->data ? *file->data : std::string("(not in the demo)");
    }

    fs::path root;
    std::unique_ptr<DemoServerProcess> server;
    uint16_t port = 0;
    demo::DemoSite site;  // what the server holds at start
    int runs = 0;
};

TEST_F(DemoServerTest, FirstLoginSeesUsersAgreementFilesAndNews)
{
    const std::string info = Succeeds({"info"});
    EXPECT_NE(info.find("Kobaltrine Demo Server"), std::string::npos) << info;
    // A version above 150 is what makes clients offer the threaded news.
    EXPECT_NE(info.find("Version: 190"), std::string::npos) << info;
    EXPECT_NE(info.find("Nothing here is kept"), std::string::npos) << info;

    const std::string users = Succeeds({"users"});
    for (const char* row :
         {"    1   128     0 Ada", "    2   131     1 Bashful", "    3   191     2 Admin"}) {
        EXPECT_NE(users.find(row), std::string::npos) << row << "\n" << users;
    }

    const std::string top = Succeeds({"ls"});
    for (const char* row : {"TEXT ttxt", "Read Me.txt", "Downloads/", "Uploads/"}) {
        EXPECT_NE(top.find(row), std::string::npos) << row << "\n" << top;
    }
    const std::string downloads = Succeeds({"ls", "Downloads"});
    EXPECT_NE(downloads.find("1000  Small File.bin"), std::string::npos) << downloads;
    EXPECT_NE(downloads.find("6291456  Big File.bin"), std::string::npos) << downloads;

    EXPECT_NE(Succeeds({"news"}).find("The flat news: one text"), std::string::npos);
    const std::string bundles = Succeeds({"bundles"});
    EXPECT_NE(bundles.find("bundle    Kobaltrine/"), std::string::npos) << bundles;
    EXPECT_NE(bundles.find("category  General (1 articles)"), std::string::npos) << bundles;
    const std::string articles = Succeeds({"articles", "Kobaltrine/Announcements"});
    // A thread three deep: each reply names the article it answers.
    for (const char* row : {"    1      0  ", "    2      1  ", "    3      2  "}) {
        EXPECT_NE(articles.find(row), std::string::npos) << row << "\n" << articles;
    }
    EXPECT_NE(articles.find("Admin: Welcome to the demo"), std::string::npos) << articles;
    const std::string article = Succeeds({"article", "Kobaltrine/Announcements", "2"});
    EXPECT_NE(article.find("From: Ada"), std::string::npos) << article;
    EXPECT_NE(article.find("Replies nest under the article"), std::string::npos) << article;
}

TEST_F(DemoServerTest, DownloadsArriveByteForByte)
{
    struct Case {
        demo::DemoFileTree::Levels folder;
        std::string name;
    };
    const Case cases[] = {{{}, "Read Me.txt"},
                          {{"Downloads"}, "Small File.bin"},
                          // Many pieces on the transfer connection.
                          {{"Downloads"}, "Big File.bin"}};
    for (const Case& c : cases) {
        const fs::path into = root / ("into" + std::to_string(runs));
        fs::create_directories(into);
        const std::string remote = c.folder.empty() ? c.name : c.folder[0] + "/" + c.name;
        Succeeds({"get", remote, into.string()});
        EXPECT_EQ(ReadWhole(into / c.name), DemoBytes(c.folder, c.name)) << remote;
    }

    const CliProcess::Outcome missing = Cli({"get", "Downloads/Nothing.bin", root.string()});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("There is no file named \"Nothing.bin\" there."), std::string::npos)
        << missing.err;
}

TEST_F(DemoServerTest, KeepsWhatClientsUploadAndPost)
{
    std::string bytes(200 * 1024, '\0');
    std::mt19937 random(3);
    for (char& b : bytes) b = char(random());
    // The first half, as an upload that broke off leaves it, then the whole file: a plain
    // upload is refused, as it would replace the file; a resumed one sends only the rest.
    fs::create_directories(root / "half");
    fs::create_directories(root / "whole");
    std::ofstream(root / "half" / "Holiday.bin", std::ios::binary) << bytes.substr(0, 70000);
    std::ofstream(root / "whole" / "Holiday.bin", std::ios::binary) << bytes;
    const std::string whole = (root / "whole" / "Holiday.bin").string();
    Succeeds({"put", (root / "half" / "Holiday.bin").string(), "Uploads"});
    const CliProcess::Outcome again = Cli({"put", whole, "Uploads"});
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("Something named \"Holiday.bin\" is already there."),
              std::string::npos)
        << again.err;
    Succeeds({"--resume", "put", whole, "Uploads"});
    const fs::path back = root / "back";
    fs::create_directories(back);
    Succeeds({"get", "Uploads/Holiday.bin", back.string()});
    EXPECT_EQ(ReadWhole(back / "Holiday.bin"), bytes);

    // Uploads are kept in memory: a file above the limit is refused before it travels.
    const fs::path huge = root / "huge" / "Huge.bin";
    fs::create_directories(huge.parent_path());
    std::ofstream(huge, std::ios::binary).close();
    fs::resize_file(huge, demo::DemoFileTree::kMaxFileSize + 1024 * 1024);
    const CliProcess::Outcome tooLarge = Cli({"put", huge.string(), "Uploads"});
    EXPECT_NE(tooLarge.status, 0);
    EXPECT_NE(tooLarge.err.find(demo::DemoFileTree::kTooLarge), std::string::npos) << tooLarge.err;

    Succeeds({"post", "a post of my own"});
    EXPECT_NE(Succeeds({"news"}).find("a post of my own"), std::string::npos);

    Succeeds({"article-post", "General", "Re: Anything goes", "a reply", "1"});
    const std::string articles = Succeeds({"articles", "General"});
    EXPECT_NE(articles.find("    2      1  "), std::string::npos) << articles;
    EXPECT_NE(articles.find("Re: Anything goes"), std::string::npos) << articles;
}

// The residents as the program's engine meets them: the greeting, an answer to a private
// message, and an answer in the chat to a line that names one of them.
TEST_F(DemoServerTest, ResidentsAnswerMessagesAndChat)
{
    kobtest::EngineHarness h;
    ASSERT_TRUE(h.Connect(port));
    ASSERT_TRUE(h.App().Next(H_CONNECTED));
    ASSERT_TRUE(h.Login("", "", "Tester", 128));
    const auto version = h.App().Next(H_SERVER_VERSION_RECEIVED);
    ASSERT_TRUE(version);
    ASSERT_TRUE(version->Body<hl::ServerIdentity>());
    EXPECT_EQ(version->Body<hl::ServerIdentity>()->version, 190);
    ASSERT_TRUE(h.App().Next(H_AGREEMENT_RECEIVED));
    const auto greeting = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(greeting);
    const auto text = [](const kit::Message& m) {
        const auto* chat = m.Body<hl::ChatReceived>();
        return chat ? chat->text : std::string("(no chat line)");
    };
    EXPECT_EQ(text(*greeting),
              "\n          Ada:  Welcome, Tester! Say hello, or "
              "send me a message.");

    ASSERT_TRUE(
        h.Post(kit::Message::Of(H_SEND_MESSAGE, hl::SendPrivateMessage{1, "are you there?"})));
    const auto answer = h.App().Next(H_MESSAGE_RECEIVED);
    ASSERT_TRUE(answer);
    const auto* said = answer->Body<hl::PrivateMessage>();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->senderNick, "Ada");
    EXPECT_EQ(said->senderId, 1);
    EXPECT_EQ(said->text, "You said: are you there?");

    ASSERT_TRUE(h.Post(kit::Message::Of(H_SEND_CHAT, hl::SendChat{"hi admin", false})));
    const auto echo = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(echo);
    EXPECT_EQ(text(*echo), "\n       Tester:  hi admin");
    const auto reply = h.App().Next(H_CHAT_RECEIVED);
    ASSERT_TRUE(reply);
    EXPECT_EQ(text(*reply),
              "\n        Admin:  Files, news and messages all work here, Tester. Try them!");
}

TEST_F(DemoServerTest, ListensOnLoopbackOnly)
{
    for (const uint16_t p : {port, uint16_t(port + 1)}) {
        EXPECT_EQ(ListeningAddresses(p), std::vector<std::string>{"0100007F"}) << "port " << p;
    }
}

TEST_F(DemoServerTest, TakenPortFailsClearly)
{
    DemoServerProcess second(root / "second");
    ASSERT_TRUE(second.Start({"--port", std::to_string(port)}));
    const DemoServerProcess::Ending ending = second.Wait();
    ASSERT_TRUE(ending.ended);
    EXPECT_EQ(ending.status, 1);
    EXPECT_NE(ending.err.find("cannot listen on 127.0.0.1 ports " + std::to_string(port)),
              std::string::npos)
        << ending.err;
}

}  // namespace

// `--tls`: a first-time user tries a secure connection without a server on the internet. The
// certificate is made at start, and the fingerprint the server prints is the one a client meets.
TEST(DemoServerTls, SpeaksTlsWithACertificateMadeAtStartAndPrintsItsFingerprint)
{
    char pattern[] = "/tmp/kobaltrine-demo-tls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    std::string fingerprints[2];
    for (int run = 0; run < 2; ++run) {
        DemoServerProcess server(root / ("server" + std::to_string(run)));
        ASSERT_TRUE(server.Start({"--tls"}));
        const auto port = server.WaitForPort();
        ASSERT_TRUE(port);
        // The port file comes first; the lines that follow it are read once they are there.
        const std::string label = "certificate SHA-256 fingerprint: ";
        std::string printed;
        for (int i = 0; i < 500; ++i) {
            printed = ReadWhole(root / ("server" + std::to_string(run)) / "stdout");
            if (printed.find("hotlines://") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const size_t at = printed.find(label);
        ASSERT_NE(at, std::string::npos) << printed;
        fingerprints[run] = printed.substr(at + label.size(), 95);
        EXPECT_NE(printed.find("hotlines://127.0.0.1:" + std::to_string(*port) + "/"),
                  std::string::npos)
            << printed;

        const std::string address = "127.0.0.1:" + std::to_string(*port);
        // Without trust the client refuses, naming the printed fingerprint.
        CliProcess refused(root / ("refused" + std::to_string(run)), {"--tls", address, "info"});
        ASSERT_TRUE(refused.Start());
        const CliProcess::Outcome no = refused.Wait(std::chrono::seconds(30));
        EXPECT_EQ(no.status, 4);  // the certificate is not trusted
        EXPECT_NE(no.err.find(fingerprints[run]), std::string::npos) << no.err;
        // Trusted, the whole session runs over TLS, a download on the transfer port too.
        CliProcess trusted(root / ("trusted" + std::to_string(run)),
                           {"--tls", "--accept-new-certificate", address, "get",
                            "Downloads/Small File.bin", (root / "got").string()});
        fs::create_directories(root / "got");
        ASSERT_TRUE(trusted.Start());
        const CliProcess::Outcome yes = trusted.Wait(std::chrono::seconds(30));
        EXPECT_EQ(yes.status, 0) << yes.err;
        demo::DemoSite site;
        demo::FillDemoSite(site);
        const auto file = site.files.Get({"Downloads"}, "Small File.bin");
        ASSERT_TRUE(file && file->data);
        EXPECT_EQ(ReadWhole(root / "got" / "Small File.bin"), *file->data);
        fs::remove(root / "got" / "Small File.bin");
        // A plain client meets a TLS server: it fails instead of hanging.
        CliProcess plain(root / ("plain" + std::to_string(run)), {address, "info"});
        ASSERT_TRUE(plain.Start());
        const CliProcess::Outcome wrong = plain.Wait(std::chrono::seconds(30));
        EXPECT_TRUE(wrong.ended);
        EXPECT_NE(wrong.status, 0);
    }
    EXPECT_NE(fingerprints[0], fingerprints[1]) << "each start makes its own certificate";
    std::error_code error;
    fs::remove_all(root, error);
}
