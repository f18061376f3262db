#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

struct ssl_st;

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
class TlsSession {
public:
    enum class Io { kDone, kWantRead, kWantWrite, kClosed, kError };
    // What went wrong, after kError (or kClosed during the handshake).
    enum class Failure { kNone, kNotTls, kRefused, kOther };

    // nullptr with `*error` set when the library cannot set the connection up (a bad
    // identity, say). `serverName` goes out as the server name indication unless it is an
    // address literal or empty.
    static std::unique_ptr<TlsSession> ForClient(int fd, const std::string& serverName,
                                                 std::string* error);
    static std::unique_ptr<TlsSession> ForServer(int fd, const TlsIdentity& identity,
                                                 std::string* error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    Io Handshake();
    // Up to `size` bytes into `buffer`; `*count` says how many on kDone.
    Io Read(void* buffer, size_t size, size_t* count);
    // kDone when application data can be read without touching the socket again.
    Io Peek();
    // Some of the bytes; `*count` says how many on kDone.
    Io Write(const void* data, size_t size, size_t* count);

    Failure LastFailure() const;
    std::string LastFailureText() const;

    // The peer's certificate: its SHA-256 as upper-case hex pairs joined by ':', and what the
    // chain check found wrong with it ("" when nothing). Empty fingerprint without one.
    std::string PeerFingerprint() const;
    std::string PeerCertificateProblem() const;

private:
    explicit TlsSession(ssl_st* ssl);
    Io Outcome(int rc, bool handshake);

    ssl_st* const m_ssl;
    mutable std::mutex m_lock;
    bool m_handshakeDone = false;
    Failure m_failure = Failure::kNone;
    Io m_heldOutcome = Io::kDone;  // a close or error met after bytes a Read returned
    std::string m_failureText;
    bool m_broken = false;  // a read, write or peek met a reset or a TLS error
};

}  // namespace kit
