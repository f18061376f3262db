#pragma once

// Typed bodies of the messages that every area shares. A command that wants to hear how its
// request ended sets kit::Message::ticket (any number but 0 of its choosing); the engine then
// answers MSG_REQUEST_DONE with the same ticket and a RequestDone body.

#include <cstdint>
#include <string>

namespace hl {

struct RequestDone {
    uint32_t id = 0;    // the request's transaction id, 0 when none was sent
    uint16_t type = 0;  // its transaction type
    // Empty on success; else the server's error text, or why it never got an answer.
    std::string failure;

    bool Failed() const { return !failure.empty(); }
};

}  // namespace hl
