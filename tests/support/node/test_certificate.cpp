/*
 * Makes a self-signed certificate with OpenSSL and passes it to Qt as PEM text, then builds
 * matching TLS configurations for the two ends of a connection. The server side presents the
 * certificate and its key; the client side has that same certificate as its one authority, so both
 * must come from the same object. Failed steps that are checked throw std::runtime_error.
 */
#include "support/node/test_certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zuvo::testing {
namespace {

// Puts the OpenSSL free function in the type, so the owning pointers need no stored deleter and
// release their object on an exception too.
template <class T, void (*Free)(T*)>
struct _Deleter {
    void operator()(T* p) const { Free(p); }
};
using _Key = std::unique_ptr<EVP_PKEY, _Deleter<EVP_PKEY, EVP_PKEY_free>>;
using _Cert = std::unique_ptr<X509, _Deleter<X509, X509_free>>;
using _Bio = std::unique_ptr<BIO, _Deleter<BIO, BIO_free_all>>;

void _check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void _addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are the same certificate because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    _check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_EXTENSION_free(ext);
}

QByteArray _pem(const std::function<int(BIO*)>& write) {
    _Bio bio(BIO_new(BIO_s_mem()));
    _check(bio && write(bio.get()) == 1, "PEM");
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO. QByteArray copies it before the BIO is freed
    // on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<int>(length));
}

} // namespace

TestCertificate TestCertificate::make() {
    _Key key(EVP_EC_gen("P-256"));
    _check(key != nullptr, "key");
    _Cert cert(X509_new());
    _check(cert != nullptr, "certificate");
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial fits its eight bytes in DER, with no leading zero byte to
    // keep it positive.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour back keeps the certificate valid for a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zuvo-test-node"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    _addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    _addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    _addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    // A client that connects by address matches the IP entry here, not the common name.
    _addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers every field set above. X509_sign returns the
    // signature's size, hence the comparison with 0.
    _check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate out;
    out.certificate = QSslCertificate(_pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); }), QSsl::Pem);
    out.privateKey = QSslKey(_pem([&](BIO* bio) {
                                 return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                             }),
                             QSsl::Ec, QSsl::Pem);
    _check(!out.certificate.isNull() && !out.privateKey.isNull(), "Qt import");
    return out;
}

QSslConfiguration TestCertificate::serverConfiguration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(privateKey);
    // The server asks its clients for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QSslConfiguration TestCertificate::trustingClientConfiguration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the system's list instead of adding to it, so a certificate from a public authority
    // is refused.
    config.setCaCertificates({certificate});
    return config;
}

TestCertificate TestCertificate::fromPem(const char* certificatePem, const char* keyPem) {
    TestCertificate out;
    out.certificate = QSslCertificate(QByteArray(certificatePem), QSsl::Pem);
    out.privateKey = QSslKey(QByteArray(keyPem), QSsl::Ec, QSsl::Pem);
    // Qt reports unreadable PEM as a null object, not as an exception, so both are checked here.
    // The key must be an elliptic-curve key.
    if (out.certificate.isNull() || out.privateKey.isNull()) throw std::runtime_error("test certificate: bad PEM");
    return out;
}

} // namespace zuvo::testing
