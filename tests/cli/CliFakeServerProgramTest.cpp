// The standalone fake server (bin/kobaltrine-fake-server) as a person runs it to try the
// clients, tried with the terminal client: what is uploaded to it shows in its listings.

#include "CliProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Starts the built fake server as a process of its own for each test and runs the terminal client
// against it over loopback, so that uploads and listings pass through real sockets and files.
// SetUp finds two neighbouring free ports, spawns the server and returns once the port accepts
// connections; each client run then talks to that same server, which is how one run's upload can
// show in the next run's listing. TearDown ends the server before it removes the directory that
// holds its log. POSIX leaves environ to the program to declare, and the spawn passes it on.
extern char** environ;

namespace fs = std::filesystem;
using kobtest::CliProcess;

namespace {

// Whether something listens on 127.0.0.1:port (connect), or the port can be bound (bind).
bool Connects(uint16_t port, bool bindInstead = false)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* address = reinterpret_cast<const sockaddr*>(&at);
    // With bind, success means that nobody holds the port; with connect, that somebody listens on
    // it. The socket is closed either way, which gives a port bound for the test back at once.
    const bool ok =
        bindInstead ? bind(fd, address, sizeof at) == 0 : connect(fd, address, sizeof at) == 0;
    close(fd);
    return ok;
}

// A port whose next one is free too (transfers go there), as the system hands them out.
uint16_t FreePortPair()
{
    // Binding to port 0 lets the system choose, and getsockname tells which port it chose. The
    // socket is closed before the pair is tried, or the first port would look taken by this very
    // function. After 50 tries without a pair the result is 0, which SetUp treats as a failure.
    for (int tries = 0; tries < 50; ++tries) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        close(fd);
        const uint16_t port = ntohs(at.sin_port);
        // Port 65535 has no next one: the sum would wrap to 0 in 16 bits, and binding to 0
        // succeeds with any free port.
        if (port < 65535 && Connects(port, true) && Connects(uint16_t(port + 1), true)) return port;
    }
    return 0;
}

class FakeServerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kobaltrine-fake-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        port = FreePortPair();
        ASSERT_NE(port, 0);
        const std::string program =
            (fs::path(KOB_TEST_BUILD_DIR) / "bin" / "kobaltrine-fake-server").string();
        const std::string portText = std::to_string(port);
        std::vector<std::string> args{program, "--transfers", "--port", portText};
        // The pointers lead into the strings of args, which must stay unchanged until the spawn.
        // The list ends with a null pointer, as exec expects.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // These actions take effect in the child only, so the server's output goes to the log and
        // the test's own output is left as it was.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (root / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0600);
        // posix_spawn returns the error number itself, so 0 is success. It takes the path as given
        // and does not search PATH.
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Up to 500 tries with 10 ms between them allow about five seconds, and a server that is
        // ready sooner is used at once.
        for (int i = 0; i < 500 && !Connects(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(Connects(port)) << "the fake server did not start";
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed. The pid is still -1 if
        // that happened before the spawn, and kill with -1 would signal every process the user may
        // signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before its directory is removed.
            waitpid(pid, nullptr, 0);
        }
        std::error_code error;
        fs::remove_all(root, error);
    }

    // Puts the server's address in front, so callers give only the command and its arguments. The
    // counter gives each run its own path: run0, run1 and so on. The start is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    CliProcess::Outcome Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "127.0.0.1:" + std::to_string(port));
        CliProcess cli(root / ("run" + std::to_string(runs++)), std::move(args));
        EXPECT_TRUE(cli.Start());
        return cli.Wait();
    }

    fs::path root;
    uint16_t port = 0;
    pid_t pid = -1;
    int runs = 0;
};

}  // namespace

TEST_F(FakeServerProgram, UploadedFilesAndFoldersShowInTheListing)
{
    const fs::path file = root / "notes.txt";
    // The temporary stream is closed at the end of the statement, so all 12 bytes are in the file
    // before the client reads it. The listing is later searched for that 12.
    std::ofstream(file) << "twelve bytes";
    fs::create_directories(root / "Album" / "Disc 1");
    std::ofstream(root / "Album" / "Disc 1" / "track.mp3") << "abc";

    const CliProcess::Outcome put = Run({"put", file.string(), "Uploads"});
    ASSERT_TRUE(put.ended);
    EXPECT_EQ(put.status, 0) << put.err;
    const CliProcess::Outcome folder = Run({"put", "-r", (root / "Album").string(), "Uploads"});
    ASSERT_TRUE(folder.ended);
    EXPECT_EQ(folder.status, 0) << folder.err;

    const CliProcess::Outcome listing = Run({"ls", "Uploads"});
    ASSERT_TRUE(listing.ended);
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("notes.txt"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("12"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("Album"), std::string::npos) << listing.out;
    // Listing the inner folder shows that the upload kept the nesting, and that a name with a
    // space travels as one level.
    const CliProcess::Outcome inner = Run({"ls", "Uploads/Album/Disc 1"});
    ASSERT_TRUE(inner.ended);
    EXPECT_NE(inner.out.find("track.mp3"), std::string::npos) << inner.out << inner.err;

    // Uploaded again, the file is listed once, with its new size.
    std::ofstream(file) << "now twenty-one bytes.";
    ASSERT_EQ(Run({"put", file.string(), "Uploads"}).status, 0);
    const CliProcess::Outcome again = Run({"ls", "Uploads"});
    // Counts each place where the name occurs, going on one character after the last match. An
    // upload that added a second entry instead of replacing the first would give 2.
    size_t count = 0;
    for (size_t at = again.out.find("notes.txt"); at != std::string::npos;
         at = again.out.find("notes.txt", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << again.out;
    EXPECT_NE(again.out.find("21"), std::string::npos) << again.out;
}
