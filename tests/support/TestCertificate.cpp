#include "TestCertificate.h"

#include "kit/SelfSignedIdentity.h"

#include <stdexcept>

kit::TlsIdentity TestCertificate::Make(const std::string& commonName, long notBeforeDays,
                                       long notAfterDays)
{
    auto identity = kit::SelfSignedIdentity::Make(commonName, notBeforeDays, notAfterDays);
    if (!identity) throw std::runtime_error("could not make a certificate");
    return *identity;
}

std::string TestCertificate::Fingerprint(const kit::TlsIdentity& identity)
{
    return kit::SelfSignedIdentity::Fingerprint(identity);
}
