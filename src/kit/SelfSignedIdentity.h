#pragma once

#include "kit/TlsSession.h"

#include <optional>
#include <string>

namespace kit {

// A certificate signed by its own key, made in memory when a program starts: for a server on
// this machine that has no certificate of its own (the demo server, the test servers).
class SelfSignedIdentity {
public:
    // A fresh P-256 key and a certificate for `commonName`, valid from `notBeforeDays` to
    // `notAfterDays` days from now (negative: in the past). nullopt when the library fails.
    static std::optional<TlsIdentity> Make(const std::string& commonName = "localhost",
                                           long notBeforeDays = -1, long notAfterDays = 365);
    // The certificate's SHA-256 as upper-case hex pairs joined by ':', as clients show it;
    // empty when the PEM holds no certificate.
    static std::string Fingerprint(const TlsIdentity& identity);
};

}  // namespace kit
