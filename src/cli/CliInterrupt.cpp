#include "cli/CliInterrupt.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_requested = 0;

void OnSignal(int)
{
    // A second request means the clean end is not wanted (or is stuck).
    if (g_requested) _exit(1);
    g_requested = 1;
}

}  // namespace

void CliInterrupt::Install()
{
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
    return g_requested != 0;
}
