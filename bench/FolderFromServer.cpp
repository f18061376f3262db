// A folder of 2,000 files of 4 KiB (20 folders of 100) downloaded from mobius by the terminal
// client, to the moment it exits: every file whole, synced and under its own name. Its limit,
// measured in the same run and taking turns with it: `cp -r` of the same tree on disk (the one
// mobius serves) followed by a sync of each copied file, as `sync FILE...` does. Goal: at most
// 1.25x the limit.
//
// The servers: those of the peers' peers.env when its lines are in the environment,
//   set -a; . /tmp/peers-x/peers.env; set +a; build/bench/kob_bench_folder_from_server
// else started here from KOB_PEERS (the folder with start.sh and stop.sh) and stopped at the end.
// KOB_BENCH_RUNS: the turns of each (default 5). The tree is made in the served folder once.

#include <benchmark/benchmark.h>
#include "MachineLoad.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTreeName = "kob-bench-small";
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileSize = 4096;
constexpr int kFiles = kFolders * kFilesPerFolder;

struct Peers {
    std::string mobius;  // host:port
    fs::path files;      // the folder mobius serves
    fs::path startedIn;  // where this program started them; empty when they were running
    fs::path from;       // the folder with start.sh and stop.sh
};
std::optional<Peers> g_peers;

int RunQuietly(const std::vector<std::string>& args, const fs::path& home = {})
{
    const pid_t child = fork();
    if (child == 0) {
        if (!home.empty()) {
            // Settings and known servers of its own, not the user's.
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        }
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
            _exit(126);
        }
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> ReadEnvFile(const fs::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
            value = value.substr(1, value.size() - 2);
        }
        values[line.substr(0, eq)] = value;
    }
    return values;
}

std::optional<Peers> FindPeers()
{
    const char* mobius = std::getenv("KOB_PEER_MOBIUS");
    const char* files = std::getenv("KOB_PEER_MOBIUS_FILES");
    if (mobius && *mobius && files && *files) return Peers{mobius, files, {}, {}};
    const char* from = std::getenv("KOB_PEERS");
    if (!from || !*from) return std::nullopt;
    Peers peers;
    peers.from = fs::absolute(from);
    peers.startedIn = fs::temp_directory_path() / ("kob-bench-peers-" + std::to_string(getpid()));
    if (RunQuietly({(peers.from / "start.sh").string(), peers.startedIn.string()}) != 0) {
        return std::nullopt;
    }
    auto values = ReadEnvFile(peers.startedIn / "peers.env");
    peers.mobius = values["KOB_PEER_MOBIUS"];
    peers.files = values["KOB_PEER_MOBIUS_FILES"];
    if (peers.mobius.empty() || peers.files.empty()) return std::nullopt;
    return peers;
}

void StopPeers()
{
    if (!g_peers || g_peers->startedIn.empty()) return;
    RunQuietly({(g_peers->from / "stop.sh").string(), g_peers->startedIn.string()});
    std::error_code ignored;
    fs::remove_all(g_peers->startedIn, ignored);
}

fs::path FileOf(const fs::path& root, int folder, int file)
{
    return root / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".bin");
}

// The served tree, made once, with bytes that do not compress.
bool EnsureTree(const fs::path& root)
{
    std::error_code ec;
    if (fs::file_size(FileOf(root, kFolders - 1, kFilesPerFolder - 1), ec) == kFileSize) {
        return true;
    }
    std::mt19937_64 random(7);
    std::vector<uint64_t> bytes(kFileSize / 8);
    for (int d = 0; d < kFolders; ++d) {
        fs::create_directories(root / ("d" + std::to_string(d)), ec);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            for (uint64_t& v : bytes) v = random();
            std::ofstream out(FileOf(root, d, f), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(kFileSize));
            if (!out) return false;
        }
    }
    return true;
}

// Every file there, whole and under its own name.
bool TreeArrived(const fs::path& root)
{
    int files = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        if (it->path().extension() == ".hpf" || it->file_size() != kFileSize) return false;
        ++files;
    }
    return !ec && files == kFiles;
}

bool SyncFiles(const fs::path& root)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) {
            if (fd >= 0) close(fd);
            return false;
        }
        close(fd);
    }
    return !ec;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<bool, std::vector<double>> g_seconds;  // false: the limit, true: the program
std::string g_load;

// Arg 0: cp -r and sync; 1: the terminal client's get -r.
void BM_SmallFilesFolder(benchmark::State& state)
{
    const bool program = state.range(0) == 1;
    if (!g_peers) return state.SkipWithError("no servers: source peers.env or set KOB_PEERS");
    const fs::path tree = g_peers->files / kTreeName;
    if (!EnsureTree(tree)) return state.SkipWithError("could not make the tree");
    const fs::path home =
        fs::temp_directory_path() / ("kob-bench-folder-" + std::to_string(getpid()));
    const fs::path into = home / "into";
    for (auto _ : state) {
        fs::remove_all(home);
        fs::create_directories(into);
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        if (program) {
            ok = RunQuietly({KOB_CLI_PATH, g_peers->mobius, "get", "-r", kTreeName, into.string()},
                            home) == 0;
        } else {
            ok = RunQuietly({"cp", "-r", tree.string(), into.string()}) == 0 &&
                 SyncFiles(into / kTreeName);
        }
        const double seconds = Since(start);
        if (!ok || !TreeArrived(into / kTreeName)) {
            state.SkipWithError(program ? "the download failed" : "the copy failed");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["files_per_s"] = kFiles / seconds;
        g_seconds[program].push_back(seconds);
        g_load = MachineLoad();
    }
    fs::remove_all(home);
}

double Best(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_peers = FindPeers();
    const char* runsText = std::getenv("KOB_BENCH_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 5;
    // The limit and the program take turns, so that a change in the machine's load (the disk
    // above all) falls on both.
    for (int i = 0; i < runs; ++i) {
        for (int program : {0, 1}) {
            benchmark::RegisterBenchmark(
                program ? "BM_SmallFilesFolder/program" : "BM_SmallFilesFolder/cp_and_sync",
                BM_SmallFilesFolder)
                ->Arg(program)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopPeers();
    if (!g_seconds[false].empty() && !g_seconds[true].empty()) {
        const auto& limit = g_seconds[false];
        const auto& program = g_seconds[true];
        std::printf(
            "\n%d files of %zu bytes from mobius, synced: program best %.0f ms, median %.0f ms | "
            "cp -r and sync best %.0f ms, median %.0f ms | program/limit: best %.2fx, median "
            "%.2fx (limit 1.25x); load %s\n",
            kFiles, kFileSize, Best(program) * 1000, Median(program) * 1000, Best(limit) * 1000,
            Median(limit) * 1000, Best(program) / Best(limit), Median(program) / Median(limit),
            g_load.c_str());
    }
    return 0;
}
