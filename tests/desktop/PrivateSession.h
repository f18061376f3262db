#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace kobtest {

// A desktop session of the test's own: a session bus that starts nothing by itself (so no
// keyring or program of the machine's turns up) and, when asked, a keyring daemon on it with
// a fresh, unlocked default collection in a folder of its own.
class PrivateSession {
public:
    explicit PrivateSession(std::filesystem::path dir);
    ~PrivateSession();
    PrivateSession(const PrivateSession&) = delete;
    PrivateSession& operator=(const PrivateSession&) = delete;

    // Both programs are installed (dbus-daemon, gnome-keyring-daemon).
    static bool ProgramsThere();

    bool StartBus();
    bool StartKeyring();
    const std::string& Address() const { return m_address; }
    // The bus says whether a name has an owner now.
    bool NameOwned(const std::string& name) const;

private:
    std::filesystem::path m_dir;
    std::string m_address;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
};

}  // namespace kobtest
