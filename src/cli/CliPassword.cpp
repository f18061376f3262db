#include "cli/CliPassword.h"

#include "cli/CliArguments.h"
#include "kit/SecretStore.h"
#include "store/BookmarkFile.h"

#include <unistd.h>

namespace CliPassword {

void FillFromKeyring(CliOptions& options, std::ostream& err)
{
    if (options.command == CliOptions::Command::Tracker) return;
    if (options.login.empty() || !options.password.empty()) return;
    const std::string key = BookmarkFile::PasswordKey(options.host, options.port, options.login);
    std::string password, why;
    switch (kit::SecretStore::Lookup(BookmarkFile::kPasswordService, key, &password, &why)) {
        case kit::SecretStore::Status::Found:
            options.password = password;
            return;
        case kit::SecretStore::Status::NotFound:
            return;
        case kit::SecretStore::Status::Unavailable:
            // Told to a person at a terminal; a script's error output stays as it was, and -q
            // leaves notes out.
            if (options.quiet || !isatty(STDERR_FILENO)) return;
            err << CliArguments::kProgramName << ": no keyring to look up the password of " << key
                << " in (" << why << "); it is kept only where you give it: --password or $"
                << CliArguments::kPasswordVariable << "\n";
            return;
    }
}

}  // namespace CliPassword
