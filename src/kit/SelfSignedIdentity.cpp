/*
 * Makes a P-256 key and a certificate signed with that same key, and hands both back as PEM text
 * without writing to disk. Fingerprint goes the other way: it parses the certificate out of such
 * an identity and passes it to CertificateFingerprint.
 */
#include "kit/SelfSignedIdentity.h"

#include "kit/CertificateFingerprint.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>

namespace kit {

namespace {

std::string BioText(BIO* bio)
{
    // data points into memory the BIO owns, so the text is copied out before the BIO is freed.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, size_t(length)) : std::string();
}

}  // namespace

std::optional<TlsIdentity> SelfSignedIdentity::Make(const std::string& commonName,
                                                    long notBeforeDays, long notAfterDays)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return std::nullopt;
    // Versions count from zero, so 2 means X.509 v3.
    X509_set_version(cert.get(), 2);
    // Each certificate of a run gets its own serial number.
    static std::atomic<long> serial{1};
    // Atomic, so calls on several threads do not share a number; the count starts at 1 again in
    // the next run.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Days relative to now: -1 becomes -86400 seconds, which is yesterday.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterDays * 86400);
    X509_set_pubkey(cert.get(), key.get());
    // The name belongs to the certificate and must not be freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Issuer equal to subject is what marks the certificate as self-signed.
    X509_set_issuer_name(cert.get(), name);
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would invalidate it.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher is passed, so the private key's PEM is not encrypted.
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1)
        return std::nullopt;
    return TlsIdentity{BioText(certBio.get()), BioText(keyBio.get())};
}

std::string SelfSignedIdentity::Fingerprint(const TlsIdentity& identity)
{
    // This BIO reads the identity's string in place, so the string must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(identity.certificatePem.data(), int(identity.certificatePem.size())),
        BIO_free);
    if (!bio) return {};
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
    return CertificateFingerprint(cert.get());
}

}  // namespace kit
