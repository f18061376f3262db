/*
 * Runs the terminal client as a child process against servers found through environment variables.
 * FindPeer turns a test's parameter into a Peer, and SetUp keeps it beside a fresh temporary
 * directory that holds the runs. Cli and Start build the command line and environment from that
 * peer and a Run; Cli then waits for the end, while Start hands the live process to the caller.
 * UserId polls by running further clients, which is how StartListening learns that the server
 * lists its process.
 */
#include "InteropFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace kobtest {

namespace {

std::string Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

std::optional<std::pair<std::string, uint16_t>> HostPort(const std::string& text)
{
    // The last colon splits, so a host may hold colons itself: "[::1]:5500" gives "[::1]" and
    // 5500.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    // atoi gives 0 for "host:" and "host:abc", so the range check below turns those away too.
    const int port = atoi(text.c_str() + colon + 1);
    if (port <= 0 || port > 65535) return std::nullopt;
    return std::pair{text.substr(0, colon), uint16_t(port)};
}

}  // namespace

std::optional<Peer> FindPeer(const std::string& name)
{
    const char* variable = name == "mobius" ? "KOB_PEER_MOBIUS"
                           : name == "phxd" ? "KOB_PEER_PHXD"
                                            : "KOB_PEER_PHXD_TLS";
    const auto address = HostPort(Env(variable));
    if (!address) return std::nullopt;
    Peer peer;
    peer.name = name;
    peer.host = address->first;
    peer.port = address->second;
    peer.tls = name == "phxd_tls";
    peer.mobius = name == "mobius";
    peer.files = Env(peer.mobius ? "KOB_PEER_MOBIUS_FILES" : "KOB_PEER_PHXD_FILES");
    return peer;
}

std::pair<std::string, std::string> AdminLogin()
{
    const std::string admin = Env("KOB_PEER_ADMIN");
    // The first colon splits, so a password may hold more: "admin:a:b" gives "admin" and "a:b".
    // Without a colon both defaults apply, even if the variable is set.
    const size_t colon = admin.find(':');
    if (colon == std::string::npos) return {"admin", "adminpw"};
    return {admin.substr(0, colon), admin.substr(colon + 1)};
}

std::optional<std::string> TrackerAddress()
{
    const std::string tracker = Env("KOB_PEER_TRACKER");
    return tracker.empty() ? std::nullopt : std::optional(tracker);
}

bool PeersNamed()
{
    for (const char* name : {"KOB_PEER_MOBIUS", "KOB_PEER_PHXD", "KOB_PEER_PHXD_TLS",
                             "KOB_PEER_TRACKER", "KOB_PEER_MOBIUS_FILES", "KOB_PEER_PHXD_FILES"}) {
        // Only emptiness is checked; an address that HostPort cannot split still counts as named.
        if (Env(name).empty()) return false;
    }
    return true;
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& path, const std::string& data)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the data is flushed before the
    // return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::string Pattern(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    // Wraps modulo 2^32. Seed 0 starts at 1 thanks to the +1; from zero the shifts below would
    // yield only zeros. From 1 the first round gives 0x42021, so the first byte is 0x21.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return out;
}

std::string Unique(const std::string& what)
{
    // The pid separates processes, the counter separates calls within one: "kob-4242-0-a", then
    // "kob-4242-1-a".
    static std::atomic<int> serial{0};
    return "kob-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" + what;
}

void InteropTest::SetUp()
{
    const auto found = FindPeer(GetParam());
    // The skip returns from SetUp here, leaving m_root empty, which TearDown checks.
    if (!found) GTEST_SKIP() << GetParam() << " is not named in the environment";
    peer = *found;
    // An array, because mkdtemp writes the final name over the X's.
    char pattern[] = "/tmp/kobaltrine-interop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_local = m_root / "local";
    fs::create_directories(m_local);
}

void InteropTest::TearDown()
{
    // With an error_code remove_all reports failure without throwing, so a failed cleanup does not
    // fail the test.
    std::error_code error;
    if (!m_root.empty()) fs::remove_all(m_root, error);
}

std::vector<std::string> InteropTest::Arguments(std::vector<std::string> command,
                                                const Run& run) const
{
    // Order matters: options, then the address, then the command, as in "--login admin --tls
    // --accept-new-certificate HOST:PORT users". Another run.address does not change the TLS
    // flags, which follow the peer.
    std::vector<std::string> args;
    if (run.admin) args.insert(args.end(), {"--login", AdminLogin().first});
    if (peer.tls) args.insert(args.end(), {"--tls", "--accept-new-certificate"});
    args.insert(args.end(), run.options.begin(), run.options.end());
    args.push_back(run.address.empty() ? peer.Address() : run.address);
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

CliProcess::Environment InteropTest::Environment(const Run& run) const
{
    CliProcess::Environment env = run.env;
    if (run.admin) env.emplace_back("KOBALTRINE_PASSWORD", AdminLogin().second);
    return env;
}

CliProcess::Outcome InteropTest::Cli(std::vector<std::string> command, Run run)
{
    // run is copied, not moved, since its limit is still needed for the wait.
    auto process = Start(std::move(command), run);
    return process->Wait(run.limit);
}

std::unique_ptr<CliProcess> InteropTest::Start(std::vector<std::string> command, Run run)
{
    // Each run gets its own directory, run0, run1 and so on, so outputs do not mix.
    auto process =
        std::make_unique<CliProcess>(m_root / ("run" + std::to_string(m_runs++)),
                                     Arguments(std::move(command), run), Environment(run));
    EXPECT_TRUE(process->Start());
    return process;
}

std::optional<int> InteropTest::StartListening(std::unique_ptr<CliProcess>* process,
                                               std::vector<std::string> command, Run run,
                                               const std::string& nick)
{
    *process = Start(std::move(command), run);
    // The caller already owns the process by now, even if this returns nullopt.
    return UserId(nick);
}

std::string InteropTest::OutputSoFar(const CliProcess& process)
{
    return ReadWhole(process.ConfigHome().parent_path() / "stdout");
}

bool InteropTest::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One last look after the final sleep. The limit decides whether another round starts; it does
    // not interrupt a slow done().
    return done();
}

std::optional<int> InteropTest::UserId(const std::string& nick)
{
    std::optional<int> id;
    // The id and nick must stand on one line: "id":5,"icon":1,"nick":"Bob" gives 5. The nick is
    // read as regex syntax.
    const std::regex row("\"id\":([0-9]+),[^\\n]*\"nick\":\"" + nick + "\"");
    WaitFor([&] {
        const auto users = Cli({"users"}, Run().With({"--json"}));
        std::smatch match;
        if (users.status == 0 && std::regex_search(users.out, match, row)) {
            // match points into users.out, which dies with this lambda, so the number is taken out
            // here.
            id = std::stoi(match[1]);
            return true;
        }
        return false;
    });
    return id;
}

::testing::AssertionResult FailsWith(const CliProcess::Outcome& outcome, const std::string& text)
{
    if (!outcome.ended) return ::testing::AssertionFailure() << "did not end in time";
    if (outcome.status == 0) {
        return ::testing::AssertionFailure() << "exited 0; stdout: " << outcome.out;
    }
    if (outcome.err.find(text) == std::string::npos) {
        return ::testing::AssertionFailure() << "stderr has no \"" << text << "\": " << outcome.err;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kobtest
