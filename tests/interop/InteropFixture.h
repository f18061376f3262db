#pragma once

// The terminal client against the real servers that peers.env names. Each test runs on every
// server it applies to; what differs between them is written beside the case, as the servers'
// sources say it.

#include "CliProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kobtest {

struct Peer {
    std::string name;  // "mobius", "phxd", "phxd_tls"
    std::string host;
    uint16_t port = 0;
    bool tls = false;
    std::filesystem::path files;  // the folder the server serves
    bool mobius = false;
    std::string Address() const { return host + ":" + std::to_string(port); }
};

// The server of that name from the environment, if peers.env named it.
std::optional<Peer> FindPeer(const std::string& name);
// "admin" and its password from KOB_PEER_ADMIN.
std::pair<std::string, std::string> AdminLogin();
// The tracker's listing address, if named.
std::optional<std::string> TrackerAddress();
// True when every server the suite needs is named.
bool PeersNamed();

std::string ReadWhole(const std::filesystem::path& path);
void WriteWhole(const std::filesystem::path& path, const std::string& data);
// Bytes that differ from one place to the next, so a misplaced piece shows.
std::string Pattern(size_t size, uint32_t seed);

// A name no other run of the suite uses: "kob-PID-N-what".
std::string Unique(const std::string& what);

// How one client run is made: CliRun().Admin().With({"--nick", n}).At(relay.Address()).
struct CliRun {
    bool admin = false;
    std::vector<std::string> options;  // before HOST
    CliProcess::Environment env;
    std::string address;  // empty: the server itself
    std::chrono::milliseconds limit = std::chrono::seconds(60);

    CliRun& Admin()
    {
        admin = true;
        return *this;
    }
    CliRun& With(const std::vector<std::string>& more)
    {
        options.insert(options.end(), more.begin(), more.end());
        return *this;
    }
    CliRun& Env(const std::string& name, const std::string& value)
    {
        env.emplace_back(name, value);
        return *this;
    }
    CliRun& At(std::string where)
    {
        address = std::move(where);
        return *this;
    }
};

class InteropTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override;
    void TearDown() override;

    using Run = CliRun;
    // A client run to its end.
    CliProcess::Outcome Cli(std::vector<std::string> command, Run run = Run());
    CliProcess::Outcome Admin(std::vector<std::string> command, Run run = Run())
    {
        run.admin = true;
        return Cli(std::move(command), std::move(run));
    }
    // A client started and left running (listen, chat-create).
    std::unique_ptr<CliProcess> Start(std::vector<std::string> command, Run run = Run());
    // A client started and left running under `nick`; its user id once the server lists it,
    // or nullopt.
    std::optional<int> StartListening(std::unique_ptr<CliProcess>* process,
                                      std::vector<std::string> command, Run run,
                                      const std::string& nick);
    // What a running client has printed so far.
    static std::string OutputSoFar(const CliProcess& process);
    // Waits up to `limit` for `done`, looking every 100 ms.
    static bool WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The id of the user with this nick, once the server lists them (up to 20 s).
    std::optional<int> UserId(const std::string& nick);
    // The folder of the test's own local files.
    const std::filesystem::path& Local() const { return m_local; }

    Peer peer;

private:
    std::vector<std::string> Arguments(std::vector<std::string> command, const Run& run) const;
    CliProcess::Environment Environment(const Run& run) const;

    std::filesystem::path m_root;
    std::filesystem::path m_local;
    int m_runs = 0;
};

// The stderr of a failed run: one line, with the server's words in it.
::testing::AssertionResult FailsWith(const CliProcess::Outcome& outcome, const std::string& text);

}  // namespace kobtest
