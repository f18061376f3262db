#include "CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace kobtest {

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsReplaced(std::string_view entry)
{
    for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                             "KOBALTRINE_PASSWORD="}) {
        if (entry.substr(0, std::strlen(name)) == name) return true;
    }
    return false;
}

}  // namespace

fs::path CliProcess::Program()
{
    return fs::path(KOB_TEST_BUILD_DIR) / "bin" / "kobaltrine-cli";
}

CliProcess::CliProcess(fs::path dir, std::vector<std::string> args, Environment extra,
                       fs::path program)
    : m_dir(std::move(dir)),
      m_program(std::move(program)),
      m_args(std::move(args)),
      m_extra(std::move(extra))
{
    for (const char* folder : {"home", "config", "data", "runtime"}) {
        fs::create_directories(m_dir / folder);
    }
}

CliProcess::~CliProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool CliProcess::Start()
{
    // Everything the child needs is made before the fork.
    const std::string program = m_program.string();
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), m_args.begin(), m_args.end());
    std::vector<std::string> envStrings;
    auto overridden = [this](std::string_view entry) {
        for (const auto& [name, value] : m_extra)
            if (entry.substr(0, name.size() + 1) == name + "=") return true;
        return false;
    };
    for (char** entry = environ; *entry; ++entry) {
        if (!IsReplaced(*entry) && !overridden(*entry)) envStrings.emplace_back(*entry);
    }
    envStrings.push_back("HOME=" + (m_dir / "home").string());
    envStrings.push_back("XDG_CONFIG_HOME=" + ConfigHome().string());
    envStrings.push_back("XDG_DATA_HOME=" + DataHome().string());
    envStrings.push_back("XDG_RUNTIME_DIR=" + RuntimeDir().string());
    for (const auto& [name, value] : m_extra) envStrings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string outPath = (m_dir / "stdout").string();
    const std::string errPath = (m_dir / "stderr").string();
    const std::string inPath = fs::exists(InputFile()) ? InputFile().string() : "/dev/null";

    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return true;
}

bool CliProcess::Running()
{
    if (m_pid <= 0) return false;
    // Looked at, not reaped: Wait still collects its status.
    siginfo_t info{};
    if (waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

bool CliProcess::Signal(int signal)
{
    return m_pid > 0 && kill(m_pid, signal) == 0;
}

CliProcess::Outcome CliProcess::Wait(std::chrono::milliseconds limit)
{
    Outcome outcome;
    if (m_pid <= 0) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            outcome.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    if (outcome.ended && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    outcome.out = ReadWhole(m_dir / "stdout");
    outcome.err = ReadWhole(m_dir / "stderr");
    return outcome;
}

}  // namespace kobtest
