// The program from its start to its first connect, and its resident memory once it is logged in
// and idle, each beside a bare Qt program (a main window with a text view and a list that
// connects the same way at start: kob_bench_bare_client) measured the same way in the same run.
//
// Start: from the fork to the moment a listener of this benchmark takes the connection, every
// start with fresh settings that hold only the nick (a first start asks for one first), and on
// a session bus of nobody's (a running program would take the start over). Memory: the process's
// resident set 3 s after it started against a real server (phxd, from the peers' peers.env), where
// the program has logged in.
//
//   . /tmp/peers-x/peers.env; export KOB_PEER_PHXD
//   xvfb-run -a build/bench/kob_bench_start_up     (or QT_QPA_PLATFORM=offscreen)
// Limits: start at most 1.5x the bare program's, memory at most 1.25x.

#include <benchmark/benchmark.h>
#include "MachineLoad.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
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
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the program (or the bare one) against host:port with settings of its own.
pid_t Launch(bool bare, const std::string& host, uint16_t port, const fs::path& home)
{
    fs::remove_all(home);
    fs::create_directories(home);
    std::vector<std::string> args;
    if (bare)
        args = {KOB_BARE_PATH, host, std::to_string(port)};
    else
        args = {KOB_PROGRAM_PATH, "hotline://guest@" + host + ":" + std::to_string(port) + "/"};
    if (!bare) {
        fs::create_directories(home / "config" / "kobaltrine");
        std::ofstream(home / "config" / "kobaltrine" / "Kobaltrine-Prefs")
            << R"({"kobaltrine_message":1,"what":0,"fields":[)"
            << R"({"name":"nick","type":"string","values":["bench"]}]})"
            << "\n";
    }
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kob-bench-bus", 1);
        if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

void End(pid_t child)
{
    if (child <= 0) return;
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}

double ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

struct Figures {
    double startMs = 1e9, residentMiB = 1e9;
    std::string load;
};
std::map<bool, Figures> g_figures;

fs::path Home(bool bare)
{
    return fs::temp_directory_path() /
           ((bare ? "kob-bench-start-bare-" : "kob-bench-start-") + std::to_string(getpid()));
}

// Arg 0: the program, 1: the bare Qt program.
void BM_StartToFirstConnect(benchmark::State& state)
{
    const bool bare = state.range(0) == 1;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return state.SkipWithError("no loopback port");
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = Launch(bare, "127.0.0.1", ntohs(address.sin_port), Home(bare));
        pollfd waiting{listener, POLLIN, 0};
        const bool came = poll(&waiting, 1, 30000) == 1;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (came) close(accept(listener, nullptr, nullptr));
        End(child);
        if (!came) {
            state.SkipWithError("no connection came");
            break;
        }
        state.SetIterationTime(ms / 1000);
        Figures& f = g_figures[bare];
        f.startMs = std::min(f.startMs, ms);  // the run the machine disturbed least
        f.load = MachineLoad();
    }
    close(listener);
    fs::remove_all(Home(bare));
}
// The two take turns, so that a change in the machine's load falls on both.
BENCHMARK(BM_StartToFirstConnect)
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->ArgsProduct({{1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_IdleResidentMemory(benchmark::State& state)
{
    const bool bare = state.range(0) == 1;
    const char* server = std::getenv("KOB_PEER_PHXD");
    if (!server) return state.SkipWithError("source the peers' peers.env first");
    const std::string text = server;
    const std::string host = text.substr(0, text.rfind(':'));
    const auto port = uint16_t(std::atoi(text.c_str() + text.rfind(':') + 1));
    for (auto _ : state) {
        const pid_t child = Launch(bare, host, port, Home(bare));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double mib = ResidentMiB(child);
        End(child);
        state.counters["resident_MiB"] = mib;
        Figures& f = g_figures[bare];
        f.residentMiB = std::min(f.residentMiB, mib);
    }
    fs::remove_all(Home(bare));
}
BENCHMARK(BM_IdleResidentMemory)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    std::printf("\nBeside a bare Qt program in this run (%s):\n", platform  ? platform
                                                                  : display ? display
                                                                            : "default platform");
    if (g_figures.count(false) && g_figures.count(true)) {
        const Figures& program = g_figures[false];
        const Figures& bare = g_figures[true];
        std::printf(
            "start to first connect: %.1f ms beside bare %.1f ms = %.2fx (limit 1.50x); "
            "load %s\n",
            program.startMs, bare.startMs, program.startMs / bare.startMs, program.load.c_str());
        if (program.residentMiB < 1e9 && bare.residentMiB < 1e9)
            std::printf(
                "resident, idle and logged in: %.1f MiB beside bare %.1f MiB = %.2fx "
                "(limit 1.25x); load %s\n",
                program.residentMiB, bare.residentMiB, program.residentMiB / bare.residentMiB,
                MachineLoad().c_str());
    }
    return 0;
}
