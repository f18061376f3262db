// A download from a real server over TLS beside the plain download of the same file from the
// same server: the terminal client fetches the file (the download ends synced on disk) and its
// wall time and processor time per MiB are taken from its own run. The limit of the TLS figures
// is the plain run's, measured in the same run of this program: wall at most 1.15x, CPU at most
// 1.3x.
//
// Needs phxd (it offers TLS) started with the peers' start.sh; source the peers.env it writes:
//   . /tmp/peers-x/peers.env; export KOB_PEER_PHXD KOB_PEER_PHXD_TLS KOB_PEER_PHXD_FILES
//   build/bench/kob_bench_tls_download      (KOB_BENCH_MIB: the file's size, default 256)
// The file is made in the served folder on the first run.

#include <benchmark/benchmark.h>
#include "MachineLoad.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "kob-bench-large.bin";

size_t MiB()
{
    const char* size = std::getenv("KOB_BENCH_MIB");
    return size ? size_t(std::max(1, std::atoi(size))) : 256;
}

// The served file, made once with bytes that do not compress.
bool EnsureServedFile(const fs::path& folder, size_t mib)
{
    const fs::path file = folder / kFileName;
    std::error_code ec;
    if (fs::file_size(file, ec) == mib * 1024 * 1024) return true;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> block(1024 * 1024 / 8);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < mib && out; ++i) {
        for (uint64_t& v : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = x;
        }
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
    return bool(out);
}

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

Run Download(const std::string& address, bool tls, const fs::path& home)
{
    const fs::path into = home / "into";
    fs::remove_all(into);
    fs::create_directories(into);
    std::vector<std::string> args{KOB_CLI_PATH};
    if (tls) {
        args.push_back("--tls");
        args.push_back("--accept-new-certificate");
    }
    args.insert(args.end(), {address, "get", kFileName, into.string()});
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Settings and known certificates of its own, not the user's.
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::error_code ec;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             fs::file_size(into / kFileName, ec) == MiB() * 1024 * 1024;
    return run;
}

struct Figures {
    double wallPerMiB = 1e9, cpuPerMiB = 1e9;
    std::string load;
};
std::map<bool, Figures> g_figures;

// Arg 0: plain, 1: TLS.
void BM_Download(benchmark::State& state)
{
    const bool tls = state.range(0) == 1;
    const char* address = std::getenv(tls ? "KOB_PEER_PHXD_TLS" : "KOB_PEER_PHXD");
    const char* folder = std::getenv("KOB_PEER_PHXD_FILES");
    if (!address || !folder) return state.SkipWithError("source the peers' peers.env first");
    if (!EnsureServedFile(folder, MiB())) return state.SkipWithError("could not make the file");
    const fs::path home = fs::temp_directory_path() / ("kob-bench-tls-" + std::to_string(getpid()));
    for (auto _ : state) {
        const Run run = Download(address, tls, home);
        if (!run.ok) {
            state.SkipWithError("the download failed");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        const double mib = double(MiB());
        state.counters["wall_ms_per_MiB"] = run.wallSeconds * 1000 / mib;
        state.counters["cpu_ms_per_MiB"] = run.cpuSeconds * 1000 / mib;
        // The quickest of the runs: the one the rest of the machine disturbed least.
        Figures& f = g_figures[tls];
        f.wallPerMiB = std::min(f.wallPerMiB, run.wallSeconds * 1000 / mib);
        f.cpuPerMiB = std::min(f.cpuPerMiB, run.cpuSeconds * 1000 / mib);
        f.load = MachineLoad();
    }
    fs::remove_all(home);
}
// Plain and TLS take turns, so that a change in the machine's load falls on both.
BENCHMARK(BM_Download)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.count(false) && g_figures.count(true)) {
        const Figures& plain = g_figures[false];
        const Figures& tls = g_figures[true];
        std::printf(
            "\n%zu MiB from phxd, best of the runs: TLS %.2f ms/MiB wall, %.2f ms/MiB CPU | plain "
            "%.2f ms/MiB wall, %.2f ms/MiB CPU | TLS/plain: wall %.2fx (limit 1.15x), CPU %.2fx "
            "(limit 1.30x); load %s\n",
            MiB(), tls.wallPerMiB, tls.cpuPerMiB, plain.wallPerMiB, plain.cpuPerMiB,
            tls.wallPerMiB / plain.wallPerMiB, tls.cpuPerMiB / plain.cpuPerMiB, tls.load.c_str());
    }
    return 0;
}
