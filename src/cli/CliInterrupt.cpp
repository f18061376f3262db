#include "cli/CliInterrupt.h"

#include "cli/CliArguments.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_wakeFds[2] = {-1, -1};

const char* SignalName(int signal)
{
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void OnSignal(int signal)
{
    // A second request means the clean end is not wanted (or is stuck).
    if (g_signal) _exit(128 + g_signal);
    g_signal = signal;
    if (g_wakeFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(g_wakeFds[1], &byte, 1);
    }
}

// Sleeps until a request comes, then gives the clean end its time and ends the program if it
// is still running: whatever a server does, a request is never ignored.
void Watch()
{
    char byte = 0;
    while (read(g_wakeFds[0], &byte, 1) < 0) {
    }
    pollfd none{-1, 0, 0};
    poll(&none, 0, CliInterrupt::kGraceMilliseconds);
    const std::string line = std::string(CliArguments::kProgramName) + ": " + CliInterrupt::Text() +
                             " (the clean end took too long)\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
    _exit(CliInterrupt::ExitStatus());
}

}  // namespace

void CliInterrupt::Install()
{
    if (g_wakeFds[0] < 0 && pipe2(g_wakeFds, O_CLOEXEC) == 0) std::thread(Watch).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A reader that went away shows as a failed write, which ends the run cleanly.
    std::signal(SIGPIPE, SIG_IGN);
}

bool CliInterrupt::Requested()
{
    return g_signal != 0;
}

int CliInterrupt::Signal()
{
    return g_signal;
}

int CliInterrupt::ExitStatus()
{
    return 128 + g_signal;
}

std::string CliInterrupt::Text()
{
    return std::string("stopped by ") + SignalName(g_signal);
}
