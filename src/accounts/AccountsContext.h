#pragma once

#include "engine/AccessBits.h"
#include "kit/Messenger.h"

#include <functional>
#include <optional>

// What the accounts and broadcast windows need from the program: where their requests go (the
// engine) and the user's access bits as the server last sent them. Tests give their own.
struct AccountsContext {
    kit::Messenger engine;
    // nullopt (or empty) while the server has sent none: everything is offered, and the
    // server's refusal is shown.
    std::function<std::optional<AccessBits>()> access;
};
