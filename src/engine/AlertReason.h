#pragma once

#include <cstdint>

namespace hl {

// What an alert of the engine or of a transfer is about (kit::Alert::reason). The program
// decides by these (reconnect, the terminal client's exit status); the words are for people.
enum class AlertReason : int32_t {
    Other = 0,
    CannotConnect,       // the connection or its handshake could not be made
    TlsFailed,           // the TLS handshake failed, or no certificate came
    CertificateChanged,  // the server's certificate is not the one trusted before
    LoginRefused,        // the server refused the login
    ConnectionLost,      // the connection ended without this program asking
    ServerQuit,          // the server's parting words (111)
    ServerRefused,       // the server's error reply to a request
    NoAnswer,            // a request the server never answered in time
    RequestUnsent,       // a request refused before it went out
    TransferFailed,      // a download or upload failed
    ProxyFailed,         // the SOCKS5 proxy could not be reached, or refused the way through
    CertificateNotKept,  // a trusted certificate could not be written down for next time
};
inline constexpr AlertReason kLastAlertReason = AlertReason::CertificateNotKept;

}  // namespace hl
