#pragma once

#include <string>

// Ctrl+C and termination requests: noted, so that the client ends its wait, disconnects and
// removes its private settings folder instead of dying on the spot. Should the clean end stall,
// a watchdog ends the program anyway shortly after the request, with the same status and line.
class CliInterrupt {
public:
    // Within this long of the first request the program has ended, one way or the other.
    static constexpr int kGraceMilliseconds = 800;

    // Handles SIGINT, SIGTERM and SIGHUP from now on (a second request ends the program at once),
    // and ignores SIGPIPE.
    static void Install();
    static bool Requested();
    // The signal that asked, 0 before any.
    static int Signal();
    // 128 + the signal, as shells report a program ended by it.
    static int ExitStatus();
    // "stopped by SIGINT" and the like.
    static std::string Text();
};
