/*
 * Builds a key and a certificate in memory, signs the certificate with that same key, and writes
 * both as PEM files. Each checked failure throws, and the already built TempDir member then
 * removes the folder.
 */
#include "support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace zemra::test {

namespace {

void Check(bool ok, const char *what) {
    if (!ok) throw std::runtime_error(std::string("TestCertificate: ") + what);
}

void AddExtension(X509 *certificate, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject here, as it signs itself.
    X509V3_set_ctx(&ctx, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
    // X509_add_ext stores a copy, so this one still has to be freed.
    X509_EXTENSION_free(extension);
}

} // namespace

// _dir is declared before the two paths, so it exists when they are built from it.
TestCertificate::TestCertificate() : _certificate(_dir / "cert.pem"), _key(_dir / "key.pem") {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key");
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509 *x = certificate.get();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    Check(x && X509_set_version(x, 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    Check(X509_set_pubkey(x, key.get()) == 1, "public key");
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    Check(X509_set_issuer_name(x, name) == 1, "issuer");
    AddExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    // Clients that connect by IP address match it against this entry.
    AddExtension(x, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers the fields set above. X509_sign returns the
    // signature length, hence the test for more than zero.
    Check(X509_sign(x, key.get(), EVP_sha256()) > 0, "sign");

    FILE *out = std::fopen(_certificate.c_str(), "w");
    Check(out && PEM_write_X509(out, x) == 1, "write certificate");
    std::fclose(out);
    out = std::fopen(_key.c_str(), "w");
    Check(out && PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
    std::fclose(out);
}

} // namespace zemra::test
