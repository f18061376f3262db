#include "DemoServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace kobtest {

namespace {

constexpr std::chrono::milliseconds kPoll{10};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

DemoServerProcess::DemoServerProcess(fs::path dir) : m_dir(std::move(dir))
{
    fs::create_directories(m_dir);
}

DemoServerProcess::~DemoServerProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool DemoServerProcess::Start(const std::vector<std::string>& args)
{
    std::vector<std::string> strings{
        (fs::path(KOB_TEST_BUILD_DIR) / "bin" / "kobaltrine-demo-server").string(), "--port-file",
        (m_dir / "port").string(), "--exit-with-parent"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (m_dir / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (m_dir / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) m_pid = -1;
    return error == 0;
}

bool DemoServerProcess::Ended(int* status)
{
    if (m_pid <= 0) return true;
    if (waitpid(m_pid, status, WNOHANG) != m_pid) return false;
    m_pid = -1;
    return true;
}

std::optional<uint16_t> DemoServerProcess::WaitForPort(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!Ended(&status) && std::chrono::steady_clock::now() < deadline) {
        // The server writes the file under another name and renames it: whole or absent.
        const std::string text = ReadWhole(m_dir / "port");
        if (!text.empty()) return uint16_t(std::stoul(text));
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

DemoServerProcess::Ending DemoServerProcess::Wait(std::chrono::milliseconds limit)
{
    Ending ending;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!(ending.ended = Ended(&status)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
    if (ending.ended && WIFEXITED(status)) ending.status = WEXITSTATUS(status);
    ending.err = ReadWhole(m_dir / "stderr");
    return ending;
}

}  // namespace kobtest
