/*
 * Makes a throwaway session from two child processes and ends them with the object. StartBus
 * writes a configuration, starts dbus-daemon and learns its address through a pipe. StartKeyring
 * needs that address, so it must come second; it hands the daemon a password on standard input and
 * polls NameOwned until the secrets name is taken. A pid of -1 means there is no child to stop.
 * The folder stays behind for the caller to remove.
 */
#include "PrivateSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace kobtest {

namespace {

// Walks PATH entry by entry and skips empty ones: "/a::/b" tries "/a" and "/b". The last entry has
// no colon after it, so end is npos; substr then takes the rest and the loop stops.
bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

void Stop(pid_t& pid)
{
    // The guard matters: kill with 0 or -1 would signal a whole group of processes, not one child.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waits until the child is gone and leaves no zombie; resetting pid then makes a second call
    // do nothing.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace

PrivateSession::PrivateSession(fs::path dir) : m_dir(std::move(dir))
{
    fs::create_directories(m_dir);
}

PrivateSession::~PrivateSession()
{
    // The keyring goes first because it is a client of the bus.
    Stop(m_keyring);
    Stop(m_bus);
}

bool PrivateSession::ProgramsThere()
{
    // dbus-send is needed too, because NameOwned runs it.
    return OnPath("dbus-daemon") && OnPath("dbus-send") && OnPath("gnome-keyring-daemon");
}

bool PrivateSession::StartBus()
{
    const fs::path config = m_dir / "bus.conf";
    // The stream is a temporary, so the file is complete and closed before the daemon reads it.
    // The configuration names no service folders, so the bus has nothing to start on demand. With
    // unix:dir the daemon picks the socket's name itself, which is why its address has to be read
    // back.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type>"
                             "<listen>unix:dir="
                          << m_dir.string()
                          << "</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const std::string configArg = "--config-file=" + config.string();
    const std::string printArg = "--print-address=" + std::to_string(pipeFds[1]);
    m_bus = fork();
    if (m_bus < 0) return false;
    if (m_bus == 0) {
        close(pipeFds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);  // it complains that it may not raise its file limit
        execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork", printArg.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if the exec failed. _exit leaves the parent's copied output buffers and
        // exit handlers alone; the parent reads an empty address and returns false.
        _exit(127);
    }
    // While the parent held this end open, the read below would never see the end of the pipe if
    // the daemon died.
    close(pipeFds[1]);
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipeFds[0]);
    m_address = line;
    return !m_address.empty();
}

bool PrivateSession::StartKeyring()
{
    // With a home of its own the daemon doesn't touch the user's real keyrings; the runtime folder
    // has to be open to its owner alone.
    const fs::path home = m_dir / "keyring-home";
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    int input[2];
    if (pipe(input) != 0) return false;
    m_keyring = fork();
    if (m_keyring < 0) return false;
    if (m_keyring == 0) {
        // Otherwise the daemon would hold its own input open and never reach the end of the
        // password.
        close(input[1]);
        dup2(input[0], 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
               "--components=secrets", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // The password of the new login collection, which --unlock makes and opens.
    const std::string password = "kobaltrine-test";
    if (write(input[1], password.data(), password.size()) < 0) return false;
    // Closing the pipe marks the end of the password; a line break would count as part of it.
    close(input[1]);
    // Up to 200 tries 50 ms apart, so about ten seconds plus the time the queries take.
    for (int i = 0; i < 200; ++i) {
        if (NameOwned("org.freedesktop.secrets")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Runs dbus-send in a shell and looks for "boolean true" in its reply. False therefore also covers
// a bus that doesn't answer. The address and the name stand between single quotes, so neither may
// contain one.
bool PrivateSession::NameOwned(const std::string& name) const
{
    const std::string command = "dbus-send --bus='" + m_address +
                                "' --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                "org.freedesktop.DBus.NameHasOwner string:'" +
                                name + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return false;
    std::string text;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    pclose(out);
    return text.find("boolean true") != std::string::npos;
}

}  // namespace kobtest
