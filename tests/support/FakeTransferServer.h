#pragma once

// A scriptable peer for the transfer port. It listens on loopback, accepts one connection and
// runs its script on a thread of its own: receive so many bytes, send these bytes, wait for
// the test to open a gate, stay silent. When the script ends the connection is closed. Every
// wait is bounded, so a test that goes wrong fails instead of hanging.
//
// A transfer job connects to the control port plus one, so jobs are given ControlPort().

#include "kit/NetListener.h"
#include "kit/TlsSession.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

// The bytes a server sends for a download. By default a well-formed object: "FILP", two
// forks, an "INFO" fork of 77 filler bytes, then the "DATA" fork.
struct TransferObjectSpec {
    uint32_t infoLength = 77;
    std::string firstFork = "INFO";
    std::string secondFork = "DATA";
    std::string magic = "FILP";
    uint16_t forkCount = 2;
};

class FakeTransferServer {
public:
    // The longest any single step waits.
    static constexpr std::chrono::milliseconds kStepLimit{10000};

    FakeTransferServer();
    ~FakeTransferServer();
    FakeTransferServer(const FakeTransferServer&) = delete;
    FakeTransferServer& operator=(const FakeTransferServer&) = delete;

    // Steps, run in the order they were added.
    // Reads exactly `size` bytes (fewer when the peer closes first).
    FakeTransferServer& Receive(size_t size);
    // Reads the 16-byte "HTXF" request.
    FakeTransferServer& ReceiveRequest() { return Receive(16); }
    // Reads as many bytes as the request's length word announced.
    FakeTransferServer& ReceiveAnnounced();
    FakeTransferServer& Send(std::string bytes);
    // Waits until the test calls OpenGate (each gate takes one opening).
    FakeTransferServer& Gate();
    // Sends nothing until the peer closes the connection or Stop is called; what the peer
    // sends meanwhile is read and kept.
    FakeTransferServer& Hold();
    // Neither reads nor sends until Stop is called (or the step limit passes): a peer that
    // stops taking data.
    FakeTransferServer& Stall();
    // The server's side of a TLS handshake with this certificate; later steps speak TLS. A
    // failed handshake ends the script.
    FakeTransferServer& Tls(kit::TlsIdentity identity);

    // Listens and starts the thread that accepts and runs the script.
    bool Start();
    uint16_t TransferPort() const { return m_listener.Port(); }
    uint16_t ControlPort() const { return uint16_t(m_listener.Port() - 1); }

    void OpenGate();
    // True once the script has ended and the connection is closed.
    bool WaitUntilDone(std::chrono::milliseconds limit = kStepLimit);
    // Ends the script (a Hold or a wait ends at once) and waits for the thread.
    void Stop();

    bool Accepted() const;
    // Every byte received on the connection, in order.
    std::string Received() const;
    // True when the peer closed the connection (a Hold or Receive saw its end).
    bool PeerClosed() const;

    using ObjectSpec = TransferObjectSpec;

    // The object header and the first fork header: the first 40 bytes.
    static std::string ObjectStart(const ObjectSpec& spec = {});
    static std::string ForkHeader(std::string_view type, uint32_t length);
    // Everything before the data: the first 40 bytes, the "INFO" filler and the second fork
    // header announcing `dataLength`. The data may then follow in pieces, or fall short.
    static std::string DownloadObjectHead(uint32_t dataLength, const ObjectSpec& spec = {});
    // The head for data.size() and the data.
    static std::string DownloadObject(std::string_view data, const ObjectSpec& spec = {});
    static std::string U32(uint32_t value);
    static std::string U16(uint16_t value);

private:
    struct Step {
        enum class Kind { Receive, ReceiveAnnounced, Send, Gate, Hold, Stall, Tls } kind;
        size_t size = 0;
        std::string bytes;
        kit::TlsIdentity identity = {};
    };

    void Run();
    void ReceiveInto(size_t size);

    kit::NetListener m_listener;
    std::vector<Step> m_steps;
    std::thread m_thread;
    std::unique_ptr<kit::NetEndpoint> m_peer;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_received;
    int m_gatesOpened = 0;
    bool m_stopping = false;
    bool m_accepted = false;
    bool m_done = false;
    bool m_peerClosed = false;
};

}  // namespace test
