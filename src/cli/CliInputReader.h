#pragma once

#include "kit/FourCC.h"
#include "kit/Messenger.h"

#include <atomic>
#include <cstdint>
#include <thread>

// Reads lines from a file descriptor (standard input) on a thread of its own and posts each to
// a target, so that the client's one wait sees typed lines among the server's events.
class CliInputReader {
public:
    static constexpr uint32_t kLine = kit::FourCC("CLIN");  // "text": one line, no line feed
    static constexpr uint32_t kEnd = kit::FourCC("CEOF");   // the input has ended

    CliInputReader(int fd, kit::Messenger target);
    ~CliInputReader();
    CliInputReader(const CliInputReader&) = delete;
    CliInputReader& operator=(const CliInputReader&) = delete;

    void Start();
    // Stops reading and waits for the thread, at most a moment.
    void Stop();

private:
    void Read();

    int m_fd;
    kit::Messenger m_target;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
