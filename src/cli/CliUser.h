#pragma once

#include <cstdint>
#include <string>

// One user on the server as the engine reported them; the nick is the server's bytes.
struct CliUser {
    uint16_t sock = 0;
    uint16_t icon = 0;
    uint16_t flags = 0;
    std::string nick;
};
