#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kit/TlsSession.h"

namespace kit {

// A TCP client connection over POSIX sockets. One endpoint carries one connection: once it has
// connected (or been closed) it cannot connect again; make a new endpoint instead.
//
// Threads: one reader (WaitForData, Receive) and one writer (Send) may use it at the same time,
// and Close may be called from any thread. Close wakes every thread waiting in Connect,
// WaitForData, Receive or Send at once; the socket itself is released only by the destructor,
// so no thread ever waits on a number the system has handed to someone else. Destroy the
// endpoint only after the threads using it are done.
//
// Once connected it may be turned into a TLS connection (StartTls, AcceptTls), over whatever
// the socket reaches, a SOCKS5 tunnel included; every call below then speaks TLS.
class NetEndpoint {
public:
    // Error() after a host name could not be resolved; ErrorText() then has the resolver's words.
    // Outside the errno range, so an unreachable host (EHOSTUNREACH) stays a different case.
    static constexpr int kHostNotFound = 0x10000;
    // Error() after a failed TLS handshake (ErrorText() has the details): the peer answered in
    // something other than TLS or hung up; the peer refused the handshake with an alert; any
    // other failure. A handshake that runs out of time is ETIMEDOUT, one cut by Close ECANCELED.
    static constexpr int kTlsNotOffered = 0x10001;
    static constexpr int kTlsRefused = 0x10002;
    static constexpr int kTlsFailed = 0x10003;

    NetEndpoint();
    ~NetEndpoint();
    NetEndpoint(const NetEndpoint&) = delete;
    NetEndpoint& operator=(const NetEndpoint&) = delete;

    // Resolves `host` (a name or an IPv4/IPv6 literal) and connects to the first address that
    // answers, all within `timeout` (negative: no limit). False with Error() set otherwise.
    bool Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
    // Takes over a socket that is already connected. The endpoint owns `fd` even on failure.
    bool Adopt(int fd);

    // The TLS handshake on the connected socket, as the client (`serverName`: the name the
    // user gave, sent for name-based servers) or as the server, all within `timeout`
    // (negative: no limit). False with Error() set otherwise; the connection is then of no use.
    bool StartTls(const std::string& serverName, std::chrono::milliseconds timeout);
    bool AcceptTls(const TlsIdentity& identity, std::chrono::milliseconds timeout);
    bool IsTls() const { return m_tls != nullptr; }
    // After a handshake: the peer certificate's SHA-256 (hex pairs joined by ':') and what the
    // chain check found wrong with it ("" when nothing, or without TLS).
    std::string PeerFingerprint() const;
    std::string PeerCertificateProblem() const;

    // Sends all bytes. Returns `size`, or -1 when the connection fails or is closed first.
    ssize_t Send(const void* data, size_t size);
    // The same within `timeout` (negative: no limit) for the whole write: -1 with Error()
    // ETIMEDOUT when the peer has not taken it all by then. Part of it may have gone, so the
    // connection is of no further use.
    ssize_t Send(const void* data, size_t size, std::chrono::milliseconds timeout);
    // Sends up to `size` bytes of the open file `fileFd` from `*offset` on, straight from the
    // file to the socket (sendfile), and moves `*offset` past them. Waits only until the socket
    // takes something, within `timeout` (negative: no limit): the count sent (at least 1), 0
    // when the file has no bytes at `*offset`, or -1 when the connection fails, is closed or the
    // time runs out (Error() ETIMEDOUT) or the file cannot be read (Error() the read's error).
    ssize_t SendFromFile(int fileFd, off_t* offset, size_t size,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
    // One read of at most `size` bytes: the count, 0 when the peer has closed the connection
    // (or `size` is 0), -1 on an error or after Close.
    ssize_t Receive(void* buffer, size_t size);
    // True when data (or the peer's close) can be read without waiting; false on timeout or
    // after Close. A negative timeout waits without limit.
    bool WaitForData(std::chrono::milliseconds timeout);

    // Ends the connection and wakes every waiting thread. Safe from any thread, more than once.
    void Close();
    // Says that nothing more will be sent (the peer reads the end) while what it sends can still
    // be read.
    void ShutdownSending();
    // Bytes sent that the peer has not acknowledged yet (or not sent at all); -1 when unknown.
    long UnacknowledgedBytes() const;

    bool IsConnected() const { return m_connected.load(); }
    // errno-style number of the last failure, 0 when none.
    int Error() const;
    std::string ErrorText() const;

    // Of the connected socket; 0 / empty when not connected.
    uint16_t LocalPort() const;
    uint16_t PeerPort() const;
    // The peer's numeric address, e.g. "127.0.0.1" or "::1".
    std::string PeerAddress() const;

private:
    enum class Wait { kReady, kTimeout, kClosed, kError };

    // Waits for `events` on fd or for Close. `deadline` of time_point::max() waits forever.
    Wait WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline);
    bool ConnectTo(const ::sockaddr* address, socklen_t length,
                   std::chrono::steady_clock::time_point deadline);
    bool Publish(int fd);
    void SetError(int error, std::string text = {});
    bool Handshake(std::chrono::milliseconds timeout);
    // Calls `call` again, waiting on the socket for what it asks, until it is done, the peer
    // closes, it fails, the time runs out or Close cuts the wait.
    enum class TlsStep { kDone, kClosed, kFailed, kTimeout, kCancelled };
    TlsStep TlsCall(int fd, std::chrono::steady_clock::time_point deadline,
                    const std::function<TlsSession::Io()>& call);
    ssize_t TlsSend(int fd, const char* bytes, size_t size,
                    std::chrono::steady_clock::time_point deadline);
    ssize_t TlsSendFromFile(int fd, int fileFd, off_t* offset, size_t size,
                            std::chrono::steady_clock::time_point deadline);
    ssize_t TlsReceive(int fd, void* buffer, size_t size);

    std::atomic<int> m_fd{-1};
    int m_wakeFd = -1;  // an eventfd, readable for good once Close has run
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_connecting{false};

    // Set once by the handshake, before any reader or writer runs.
    std::unique_ptr<TlsSession> m_tls;

    mutable std::mutex m_lock;  // m_fd publication against Close, and the error fields
    int m_error = 0;
    std::string m_errorText;
};

}  // namespace kit
