// TLS connections: what a failed handshake tells the user, and trust on first use of the
// server's certificate, pinned by its fingerprint in the known servers file.

#include "engine/TrustHandler.h"

#include "engine/EventSink.h"
#include "engine/HLMessages.h"
#include "kit/NetEndpoint.h"
#include "store/KnownServers.h"

#include <cerrno>

namespace {

std::string Where(const std::string& address, uint16_t port)
{
    const bool literalV6 = address.find(':') != std::string::npos && address.front() != '[';
    return (literalV6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace

namespace hl {

void TrustHandler::ReportHandshakeFailure(const kit::NetEndpoint& endpoint,
                                          const std::string& address, uint16_t port,
                                          std::chrono::milliseconds limit) const
{
    if (m_closing) return;
    const std::string where = Where(address, port);
    const std::string detail = endpoint.ErrorText();
    std::string text;
    switch (endpoint.Error()) {
        case ECANCELED:
            return;
        case kit::NetEndpoint::kTlsNotOffered:
            text = where + " does not offer TLS on this port (" + detail +
                   "). Connect without \"Secure connection (TLS)\", or to the server's TLS port.";
            break;
        case kit::NetEndpoint::kTlsRefused:
            text = where + " refused the TLS handshake (" + detail + ").";
            break;
        case ETIMEDOUT:
            text = "No TLS handshake from " + where + " within " +
                   std::to_string(limit.count() / 1000) +
                   " seconds: the server may not offer TLS on this port.";
            break;
        default:
            text = "The TLS handshake with " + where + " failed: " + detail;
            break;
    }
    m_context.events.Alert("TLS Error", text, kit::AlertKind::Stop, hl::AlertReason::TlsFailed);
}

TrustHandler::Verdict TrustHandler::Check(const kit::NetEndpoint& endpoint,
                                          const std::string& address, uint16_t port,
                                          std::string* trustedFingerprint)
{
    const std::string fingerprint = endpoint.PeerFingerprint();
    const std::string where = Where(address, port);
    if (fingerprint.empty()) {
        if (!m_closing) {
            m_context.events.Alert("TLS Error", where + " sent no certificate.",
                                   kit::AlertKind::Stop, hl::AlertReason::TlsFailed);
        }
        return Verdict::Refused;
    }
    const std::string problem = endpoint.PeerCertificateProblem();
    const KnownServers known;
    const KnownServers::Lookup found = known.Check(address, port, fingerprint);
    bool trusted = found.match == KnownServers::Match::Same;
    if (!trusted && found.match == KnownServers::Match::Changed && !m_acceptNew) {
        if (m_closing) return Verdict::Refused;
        m_context.events.Alert(
            kChangedTitle,
            "The certificate of " + where +
                " is not the one you trusted. Someone may be listening in on the "
                "connection, or the server has a new certificate.\n\nTrusted: " +
                found.stored + "\nNow:     " + fingerprint +
                (problem.empty() ? std::string() : "\nThe new one: " + problem + ".") +
                "\n\nThe connection was refused. If you are sure the new certificate is "
                "the server's, delete line " +
                std::to_string(found.line) + " of " + known.File().string() + " and connect again.",
            kit::AlertKind::Stop, hl::AlertReason::CertificateChanged);
        return Verdict::Refused;
    }
    bool asked = false;
    if (!trusted) {
        asked = !m_acceptNew;
        const bool accepted =
            !asked || Ask(address, port, fingerprint, problem, known.File().string());
        if (!accepted) return Verdict::Refused;
        std::string error;
        if (!known.Remember(address, port, fingerprint, &error) && !m_closing) {
            // The connection goes on; only the next one will ask again.
            m_context.events.Alert("Error",
                                   "The certificate of " + where + " could not be kept: " + error,
                                   kit::AlertKind::Info, hl::AlertReason::CertificateNotKept);
        }
    }
    *trustedFingerprint = fingerprint;
    return asked ? Verdict::Asked : Verdict::Trusted;
}

bool TrustHandler::Ask(const std::string& address, uint16_t port, const std::string& fingerprint,
                       const std::string& problem, const std::string& file)
{
    if (m_closing) return false;
    kit::Message question =
        kit::Message::Of(MSG_CERTIFICATE_QUESTION,
                         hl::CertificateQuestion{address, port, fingerprint, problem, file});
    std::unique_lock lock(m_answerLock);
    m_answer.reset();
    m_askedFingerprint = fingerprint;
    m_context.events.ToApplication(std::move(question));
    // No time limit: the user may take a while, and Close ends the wait at once.
    m_answerReady.wait(lock, [this] { return m_answer.has_value() || m_closing; });
    const bool accepted = !m_closing && m_answer.value_or(false);
    m_answer.reset();
    m_askedFingerprint.clear();
    return accepted;
}

void TrustHandler::Answer(const CertificateAnswer& answer)
{
    {
        std::lock_guard guard(m_answerLock);
        // An answer to an earlier connect's question decides nothing now.
        if (m_askedFingerprint.empty() || answer.fingerprint != m_askedFingerprint) return;
        m_answer = answer.accept;
    }
    m_answerReady.notify_all();
}

void TrustHandler::WakeUp()
{
    {
        std::lock_guard guard(m_answerLock);
    }
    m_answerReady.notify_all();
}

}  // namespace hl
