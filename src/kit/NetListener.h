#pragma once

#include "kit/NetEndpoint.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kit {

// A listening TCP socket, meant for local peers such as the test servers: it binds a numeric
// address (loopback by default) on a port the system picks unless one is given. Close may be
// called from any thread and wakes a thread waiting in Accept at once; the socket is released
// by the destructor.
class NetListener {
public:
    NetListener();
    ~NetListener();
    NetListener(const NetListener&) = delete;
    NetListener& operator=(const NetListener&) = delete;

    // `address` is a numeric IPv4 or IPv6 address ("127.0.0.1", "::1"). Port 0 picks a free one.
    bool Listen(const std::string& address = "127.0.0.1", uint16_t port = 0, int backlog = 16);
    // The next connection, or nullptr on timeout (negative: no limit), after Close, or on error.
    std::unique_ptr<NetEndpoint> Accept(std::chrono::milliseconds timeout);
    void Close();

    bool IsListening() const { return m_fd >= 0 && !m_closed; }
    // The bound port, 0 before Listen.
    uint16_t Port() const;
    int Error() const;
    std::string ErrorText() const;

private:
    void SetError(int error, std::string text = {});

    std::atomic<int> m_fd{-1};
    int m_wakeFd = -1;
    std::atomic<bool> m_closed{false};
    mutable std::mutex m_lock;
    int m_error = 0;
    std::string m_errorText;
};

}  // namespace kit
