#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kobtest {

// A relay on loopback in front of a real server: a pair of ports (control, and transfers on the
// next one), each forwarding to the server's pair. It passes bytes as they come, and on a
// switch cuts what it carries, so that a test can break a transfer at a byte count of its
// choosing, or make the server seem to go away and come back, without sleeping on a guess.
class InteropRelay {
public:
    InteropRelay(std::string host, uint16_t port);
    ~InteropRelay();
    InteropRelay(const InteropRelay&) = delete;
    InteropRelay& operator=(const InteropRelay&) = delete;

    bool Start();
    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

    // How the next transfer connection is cut, if at all. Counts are of the bytes the relay
    // passes in the named direction; the cut closes both sides with a reset.
    enum class Cut {
        None,
        ToClientAfter,    // after `bytes` passed from the server to the client
        ToServerAfter,    // after `bytes` passed from the client to the server
        ResetOnHalfClose  // every byte passes, but the client's end of sending is met by a reset
    };
    void CutNextTransfer(Cut cut, uint64_t bytes = 0);
    // Transfer connections cut so far.
    int Cuts() const { return m_cuts.load(); }

    // Ends every connection with a reset and refuses new ones, as a stopped server does.
    void GoDown();
    // Takes connections again.
    bool ComeBack();
    // Control connections taken so far.
    int ControlConnections() const { return m_controls.load(); }

private:
    struct Link;
    void AcceptLoop(int listener, bool transfer);
    void Pump(std::shared_ptr<Link> link, bool transfer);
    bool Listen();
    void StopListening();

    const std::string m_host;
    const uint16_t m_target;
    uint16_t m_port = 0;
    std::atomic<bool> m_running{false};
    int m_listeners[2] = {-1, -1};
    int m_wake[2] = {-1, -1};  // a pipe that ends the accept loops
    std::thread m_acceptors[2];

    std::mutex m_lock;
    std::list<std::thread> m_pumps;
    std::list<std::weak_ptr<Link>> m_links;
    Cut m_cut = Cut::None;
    uint64_t m_cutBytes = 0;
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_controls{0};
};

}  // namespace kobtest
