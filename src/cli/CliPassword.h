#pragma once

#include "cli/CliOptions.h"

#include <ostream>

// A login given without a password takes the one the desktop program keeps for that login on
// that server in the keyring. Without a keyring it says so once on `err` (when that is a terminal)
// and logs in as before.
namespace CliPassword {

void FillFromKeyring(CliOptions& options, std::ostream& err);

}  // namespace CliPassword
