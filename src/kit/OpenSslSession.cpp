// The TLS sessions themselves, over OpenSSL: built as a module of their own, which the program
// loads on its first TLS connection (see TlsSession.cpp).

#include "kit/CertificateFingerprint.h"
#include "kit/PipeSignalHeld.h"
#include "kit/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

namespace kit {

namespace {

struct CtxDeleter {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<SSL_CTX, CtxDeleter>;

// Servers hang up without a close_notify as often as not; that reads as an orderly close.
constexpr uint64_t kOptions = SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION;

constexpr size_t kReadBufferBytes = 256 * 1024;

void Configure(SSL_CTX* ctx)
{
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, kOptions);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The library takes what the socket has in one read instead of a record's header and body
    // in two; Peek looks into what it took before anyone waits on the socket.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_default_read_buffer_len(ctx, kReadBufferBytes);
}

std::string QueueText()
{
    std::string text;
    while (const unsigned long e = ERR_get_error()) {
        const char* reason = ERR_reason_error_string(e);
        if (!text.empty()) text += "; ";
        text += reason ? reason : "error " + std::to_string(e);
    }
    return text;
}

// Shared by every client connection. The certificate is trusted by its pin, not by a chain, so
// the check never stops the handshake; the system's roots only let it say what it found.
SSL_CTX* ClientContext()
{
    static const CtxPtr ctx = [] {
        CtxPtr made(SSL_CTX_new(TLS_client_method()));
        if (made) {
            Configure(made.get());
            SSL_CTX_set_verify(made.get(), SSL_VERIFY_NONE, nullptr);
            SSL_CTX_set_default_verify_paths(made.get());
        }
        return made;
    }();
    return ctx.get();
}

bool IsAddressLiteral(const std::string& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// What a peer that answers in something other than TLS makes the record layer say.
bool MeansNotTls(int reason)
{
    switch (reason) {
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_UNKNOWN_PROTOCOL:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_RECORD_LENGTH_MISMATCH:
        case SSL_R_UNEXPECTED_RECORD:
        case SSL_R_UNEXPECTED_MESSAGE:
        case SSL_R_BAD_PACKET_LENGTH:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_HTTPS_PROXY_REQUEST:
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
        case SSL_R_LENGTH_MISMATCH:
            return true;
        default:
            return false;
    }
}

int ClampSize(size_t size)
{
    return size > size_t(INT_MAX) ? INT_MAX : int(size);
}

}  // namespace

class OpenSslSession final : public TlsSession {
public:
    static std::unique_ptr<TlsSession> ForClient(int fd, const std::string& serverName,
                                                 std::string* error);
    static std::unique_ptr<TlsSession> ForServer(int fd, const TlsIdentity& identity,
                                                 std::string* error);
    ~OpenSslSession() override;

    Io Handshake() override;
    Io Read(void* buffer, size_t size, size_t* count) override;
    Io Peek() override;
    Io Write(const void* data, size_t size, size_t* count) override;
    Failure LastFailure() const override;
    std::string LastFailureText() const override;
    std::string PeerFingerprint() const override;
    std::string PeerCertificateProblem() const override;

private:
    explicit OpenSslSession(SSL* ssl);
    Io Outcome(int rc, bool handshake);

    SSL* const m_ssl;
    mutable std::mutex m_lock;
    bool m_handshakeDone = false;
    Failure m_failure = Failure::kNone;
    Io m_heldOutcome = Io::kDone;  // a close or error met after bytes a Read returned
    std::string m_failureText;
    bool m_broken = false;  // a read, write or peek met a reset or a TLS error
};

OpenSslSession::OpenSslSession(SSL* ssl) : m_ssl(ssl) {}

OpenSslSession::~OpenSslSession()
{
    SSL_free(m_ssl);
}

std::unique_ptr<TlsSession> OpenSslSession::ForClient(int fd, const std::string& serverName,
                                                      std::string* error)
{
    ERR_clear_error();
    SSL_CTX* ctx = ClientContext();
    SSL* ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        *error = "TLS could not be set up: " + QueueText();
        return nullptr;
    }
    if (!serverName.empty() && !IsAddressLiteral(serverName)) {
        SSL_set_tlsext_host_name(ssl, serverName.c_str());
    }
    SSL_set_connect_state(ssl);
    return std::unique_ptr<TlsSession>(new OpenSslSession(ssl));
}

std::unique_ptr<TlsSession> OpenSslSession::ForServer(int fd, const TlsIdentity& identity,
                                                      std::string* error)
{
    ERR_clear_error();
    CtxPtr ctx(SSL_CTX_new(TLS_server_method()));
    bool ok = ctx != nullptr;
    if (ok) {
        Configure(ctx.get());
        BIO* certBio =
            BIO_new_mem_buf(identity.certificatePem.data(), int(identity.certificatePem.size()));
        BIO* keyBio = BIO_new_mem_buf(identity.keyPem.data(), int(identity.keyPem.size()));
        X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
        EVP_PKEY* key =
            keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
        ok = cert && key && SSL_CTX_use_certificate(ctx.get(), cert) == 1 &&
             SSL_CTX_use_PrivateKey(ctx.get(), key) == 1 &&
             SSL_CTX_check_private_key(ctx.get()) == 1;
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    SSL* ssl = ok ? SSL_new(ctx.get()) : nullptr;
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        SSL_free(ssl);
        *error = "TLS could not be set up: " + QueueText();
        return nullptr;
    }
    SSL_set_accept_state(ssl);
    return std::unique_ptr<TlsSession>(new OpenSslSession(ssl));
}

TlsSession::Io OpenSslSession::Outcome(int rc, bool handshake)
{
    const int code = SSL_get_error(m_ssl, rc);
    const int systemError = errno;

    switch (code) {
        case SSL_ERROR_NONE:
            return Io::kDone;
        case SSL_ERROR_WANT_READ:
            return Io::kWantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::kWantWrite;
        case SSL_ERROR_ZERO_RETURN:
            break;
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0 && (rc == 0 || systemError == 0)) break;  // a bare close
            m_failure = Failure::kOther;
            m_failureText = ERR_peek_error() != 0 ? QueueText() : std::strerror(systemError);
            m_broken = true;
            return Io::kError;
        default: {
            const unsigned long e = ERR_peek_last_error();
            const int reason = ERR_GET_REASON(e);
            if (!handshake && reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
                ERR_clear_error();
                break;
            }
            if (ERR_GET_LIB(e) == ERR_LIB_SSL && reason >= SSL_AD_REASON_OFFSET) {
                m_failure = Failure::kRefused;
            } else if (handshake && MeansNotTls(reason)) {
                m_failure = Failure::kNotTls;
            } else {
                m_failure = Failure::kOther;
            }
            m_failureText = QueueText();
            if (m_failureText.empty()) m_failureText = "TLS error " + std::to_string(code);
            m_broken = true;
            return Io::kError;
        }
    }
    if (handshake) {
        m_failure = Failure::kNotTls;
        m_failureText = "the connection was closed during the TLS handshake";
    }
    return Io::kClosed;
}

TlsSession::Io OpenSslSession::Handshake()
{
    std::lock_guard guard(m_lock);
    if (m_handshakeDone) return Io::kDone;
    ERR_clear_error();
    PipeSignalHeld held;
    const int rc = SSL_do_handshake(m_ssl);
    if (rc == 1) {
        m_handshakeDone = true;
        return Io::kDone;
    }
    return Outcome(rc, true);
}

TlsSession::Io OpenSslSession::Read(void* buffer, size_t size, size_t* count)
{
    std::lock_guard guard(m_lock);
    // A reset seen by a peek is the connection's end: a read after it would pass for a close.
    if (m_broken) return Io::kError;
    ERR_clear_error();
    PipeSignalHeld held;
    if (m_heldOutcome != Io::kDone) return std::exchange(m_heldOutcome, Io::kDone);
    auto* const into = static_cast<char*>(buffer);
    int rc = SSL_read(m_ssl, into, ClampSize(size));
    if (rc <= 0) return Outcome(rc, false);
    // A record is 16 KiB at most: the records already here (or on the socket) fill the rest
    // of a large buffer in the same call. A close or an error that stops that is told by the
    // next call, after these bytes.
    size_t got = size_t(rc);
    while (got < size) {
        rc = SSL_read(m_ssl, into + got, ClampSize(size - got));
        if (rc <= 0) {
            const Io outcome = Outcome(rc, false);
            if (outcome == Io::kClosed || outcome == Io::kError) m_heldOutcome = outcome;
            break;
        }
        got += size_t(rc);
    }
    *count = got;
    return Io::kDone;
}

TlsSession::Io OpenSslSession::Peek()
{
    std::lock_guard guard(m_lock);
    if (m_heldOutcome != Io::kDone) return m_heldOutcome;
    if (SSL_pending(m_ssl) > 0) return Io::kDone;
    ERR_clear_error();
    PipeSignalHeld held;
    char byte = 0;
    const int rc = SSL_peek(m_ssl, &byte, 1);
    if (rc > 0) return Io::kDone;
    return Outcome(rc, false);
}

TlsSession::Io OpenSslSession::Write(const void* data, size_t size, size_t* count)
{
    std::lock_guard guard(m_lock);
    ERR_clear_error();
    PipeSignalHeld held;
    const int rc = SSL_write(m_ssl, data, ClampSize(size));
    if (rc > 0) {
        *count = size_t(rc);
        return Io::kDone;
    }
    return Outcome(rc, false);
}

TlsSession::Failure OpenSslSession::LastFailure() const
{
    std::lock_guard guard(m_lock);
    return m_failure;
}

std::string OpenSslSession::LastFailureText() const
{
    std::lock_guard guard(m_lock);
    return m_failureText;
}

std::string OpenSslSession::PeerFingerprint() const
{
    std::lock_guard guard(m_lock);
    return CertificateFingerprint(SSL_get0_peer_certificate(m_ssl));
}

std::string OpenSslSession::PeerCertificateProblem() const
{
    std::lock_guard guard(m_lock);
    if (!SSL_get0_peer_certificate(m_ssl)) return "the server sent no certificate";
    const long result = SSL_get_verify_result(m_ssl);
    return result == X509_V_OK ? std::string() : X509_verify_cert_error_string(result);
}

}  // namespace kit

// What the program resolves once it has loaded the module.
extern "C" __attribute__((visibility("default"))) kit::TlsSession* kob_tls_for_client(
    int fd, const std::string* serverName, std::string* error)
{
    return kit::OpenSslSession::ForClient(fd, *serverName, error).release();
}

extern "C" __attribute__((visibility("default"))) kit::TlsSession* kob_tls_for_server(
    int fd, const kit::TlsIdentity* identity, std::string* error)
{
    return kit::OpenSslSession::ForServer(fd, *identity, error).release();
}
