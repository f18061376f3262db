#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace kobtest {

// The terminal client run as a program of its own, as a user runs it: its output goes to
// files that the test reads once it has ended. The client gets a home, settings, data and
// runtime folder inside `dir` and none of the caller's, so it never sees the real settings.
class CliProcess {
public:
    struct Outcome {
        bool ended = false;  // false: it did not end in time and was killed
        int status = -1;     // the exit status when it ended by itself
        std::string out;
        std::string err;
    };

    using Environment = std::vector<std::pair<std::string, std::string>>;

    // The program under test: bin/kobaltrine-cli of the build tree.
    static std::filesystem::path Program();

    // `program`: another of the build's programs, run the same way (the desktop program).
    CliProcess(std::filesystem::path dir, std::vector<std::string> args, Environment extra = {},
               std::filesystem::path program = Program());
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Start();
    // True while it runs (it has not ended by itself).
    bool Running();
    // Sends the running program a signal, as a user's Ctrl+C or kill does.
    bool Signal(int signal);
    // Waits at most `limit` for the program to end; kills it after that.
    Outcome Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // The folders the program was given.
    std::filesystem::path ConfigHome() const { return m_dir / "config"; }
    std::filesystem::path RuntimeDir() const { return m_dir / "runtime"; }
    std::filesystem::path DataHome() const { return m_dir / "data"; }
    // Standard input: this file when it exists at Start, else /dev/null.
    std::filesystem::path InputFile() const { return m_dir / "stdin"; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_program;
    std::vector<std::string> m_args;
    Environment m_extra;
    pid_t m_pid = -1;
};

}  // namespace kobtest
