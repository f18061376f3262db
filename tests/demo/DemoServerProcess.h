#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kobtest {

// bin/kobaltrine-demo-server of the build tree run as a program of its own, as scripts/run.sh
// runs it: it writes the port it took to a file in `dir`, and its output goes to files there.
// The destructor ends it.
class DemoServerProcess {
public:
    struct Ending {
        bool ended = false;  // false: still running at the limit
        int status = -1;
        std::string err;
    };

    explicit DemoServerProcess(std::filesystem::path dir);
    ~DemoServerProcess();
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    // Starts it with --port-file, --exit-with-parent (a test that dies leaves no server
    // behind) and these arguments.
    bool Start(const std::vector<std::string>& args = {});
    // The port once the server has written it; nullopt if it ends or the limit passes first.
    std::optional<uint16_t> WaitForPort(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // For a server that is expected to end by itself.
    Ending Wait(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    bool Ended(int* status);

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};

}  // namespace kobtest
