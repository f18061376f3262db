#include "cli/CliInputReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// How long one wait for input lasts before the thread looks whether it should stop.
constexpr int kPollMilliseconds = 100;
// A line longer than this is passed on in pieces.
constexpr size_t kMaxLine = 65535;

}  // namespace

CliInputReader::CliInputReader(int fd, kit::Messenger target)
    : m_fd(fd), m_target(std::move(target))
{
}

CliInputReader::~CliInputReader()
{
    Stop();
}

void CliInputReader::Start()
{
    if (!m_thread.joinable()) m_thread = std::thread([this] { Read(); });
}

void CliInputReader::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void CliInputReader::Read()
{
    std::string pending;
    auto post = [this](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        kit::Message m(kLine);
        m.AddString("text", line);
        m_target.SendMessage(std::move(m));
    };
    char buffer[4096];
    while (!m_stop) {
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, kPollMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        const ssize_t n = ready < 0 ? -1 : read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            post(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
        while (pending.size() > kMaxLine) {
            post(pending.substr(0, kMaxLine));
            pending.erase(0, kMaxLine);
        }
    }
    if (m_stop) return;
    if (!pending.empty()) post(pending);
    m_target.SendMessage(kEnd);
}
