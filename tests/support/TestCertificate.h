#pragma once

#include "kit/TlsSession.h"

#include <string>

// A self-signed certificate made on the spot, so that no key ever lies in the tree.
class TestCertificate {
public:
    // A fresh P-256 key and a certificate for `commonName`, valid from `notBeforeDays` to
    // `notAfterDays` days from now (negative: in the past, for an expired one).
    static kit::TlsIdentity Make(const std::string& commonName = "localhost",
                                 long notBeforeDays = -1, long notAfterDays = 365);
    // The certificate's SHA-256 as the client shows it.
    static std::string Fingerprint(const kit::TlsIdentity& identity);
};
