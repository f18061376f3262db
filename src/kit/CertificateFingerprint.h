#pragma once

#include <string>

typedef struct x509_st X509;

namespace kit {

// A certificate's SHA-256 fingerprint as people compare it: 32 pairs of upper-case hex digits
// joined by ":". Empty when it cannot be computed.
std::string CertificateFingerprint(X509* certificate);

}  // namespace kit
