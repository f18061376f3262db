#pragma once

#include "engine/UserMessages.h"

// One user on the server as the engine reported them (the nick in UTF-8).
using CliUser = hl::User;
