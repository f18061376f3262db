#pragma once

// Ctrl+C and termination requests: noted, so that the client ends its wait, disconnects and
// removes its private settings folder instead of dying on the spot.
class CliInterrupt {
public:
    // Handles SIGINT, SIGTERM and SIGHUP from now on (a second request ends the program at once),
    // and ignores SIGPIPE.
    static void Install();
    static bool Requested();
};
