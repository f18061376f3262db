#pragma once

#include "engine/EngineContext.h"
#include "engine/SessionMessages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace kit {
class NetEndpoint;
}

namespace hl {

// TLS connections: what a failed handshake tells the user, and trust on first use of the
// server's certificate, pinned by its fingerprint in the known servers file. A certificate not
// trusted yet is asked about (MSG_CERTIFICATE_QUESTION) and the connect thread waits for the
// answer, or for a close.
class TrustHandler {
public:
    enum class Verdict { Refused, Trusted, Asked };
    // The title of the alert that refuses a server whose certificate has changed.
    static constexpr const char* kChangedTitle = "Certificate changed!";

    // `closing` is the client's: once set, nothing more is asked or said.
    TrustHandler(EngineContext context, const std::atomic<bool>& closing)
        : m_context(context), m_closing(closing)
    {
    }

    // The connect command's wish: trust an unknown or changed certificate without asking.
    void SetAcceptNewCertificate(bool accept) { m_acceptNew = accept; }
    // The alert of a TLS handshake that failed (none for one a close cut short).
    void ReportHandshakeFailure(const kit::NetEndpoint& endpoint, const std::string& address,
                                uint16_t port, std::chrono::milliseconds limit) const;
    // The pinned certificate silently, a new one when the user (Asked) or the connect command
    // says so, a changed one only when the command says so. `fingerprint` is the one trusted.
    Verdict Check(const kit::NetEndpoint& endpoint, const std::string& address, uint16_t port,
                  std::string* fingerprint);
    // The user's word on the question being asked; an answer to an older one decides nothing.
    void Answer(const CertificateAnswer& answer);
    // A close: a connect that waits for the user's word stops waiting.
    void WakeUp();

private:
    bool Ask(const std::string& address, uint16_t port, const std::string& fingerprint,
             const std::string& problem, const std::string& file);

    EngineContext m_context;
    const std::atomic<bool>& m_closing;
    std::atomic<bool> m_acceptNew{false};
    std::mutex m_answerLock;
    std::condition_variable m_answerReady;
    std::optional<bool> m_answer;
    std::string m_askedFingerprint;
};

}  // namespace hl
