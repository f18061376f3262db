#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace kit {

// A certificate and its private key, both PEM, for the accepting side of a TLS connection.
struct TlsIdentity {
    std::string certificatePem;
    std::string keyPem;
};

// One TLS connection over a non-blocking socket it does not own. Every call does what can be
// done without waiting and says what it waits for; the caller polls the socket and calls again.
// One reader and one writer may call at the same time: the calls take turns on a lock, which
// is never held while anyone waits.
//
// The TLS library lives in a module of its own (libkobaltrine_tls.so), loaded on the first
// session a process asks for: a program that never speaks TLS never maps it.
class TlsSession {
public:
    enum class Io { kDone, kWantRead, kWantWrite, kClosed, kError };
    // What went wrong, after kError (or kClosed during the handshake).
    enum class Failure { kNone, kNotTls, kRefused, kOther };

    // nullptr with `*error` set when the library cannot set the connection up (a bad
    // identity, or the module missing, say). `serverName` goes out as the server name
    // indication unless it is an address literal or empty.
    static std::unique_ptr<TlsSession> ForClient(int fd, const std::string& serverName,
                                                 std::string* error);
    static std::unique_ptr<TlsSession> ForServer(int fd, const TlsIdentity& identity,
                                                 std::string* error);
    virtual ~TlsSession() = default;
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    virtual Io Handshake() = 0;
    // Up to `size` bytes into `buffer`; `*count` says how many on kDone.
    virtual Io Read(void* buffer, size_t size, size_t* count) = 0;
    // kDone when application data can be read without touching the socket again.
    virtual Io Peek() = 0;
    // Some of the bytes; `*count` says how many on kDone.
    virtual Io Write(const void* data, size_t size, size_t* count) = 0;
    virtual Failure LastFailure() const = 0;
    virtual std::string LastFailureText() const = 0;
    // The peer's certificate: its SHA-256 as upper-case hex pairs joined by ':', and what the
    // chain check found wrong with it ("" when nothing). Empty fingerprint without one.
    virtual std::string PeerFingerprint() const = 0;
    virtual std::string PeerCertificateProblem() const = 0;

protected:
    TlsSession() = default;
};

}  // namespace kit
