#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace zuvo::testing {

/// A throw-away self-signed certificate for 127.0.0.1 and localhost, made fresh with a new
/// P-256 key each time. No system trusts it; a test's client trusts it explicitly.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey privateKey;

    static TestCertificate make();
    /// A fixed certificate and its key, from PEM text (for a program whose clients were built
    /// to trust it).
    static TestCertificate fromPem(const char* certificatePem, const char* keyPem);

    /// What a node serving this certificate uses.
    QSslConfiguration serverConfiguration() const;
    /// A client configuration whose only trusted authority is this certificate.
    QSslConfiguration trustingClientConfiguration() const;
};

} // namespace zuvo::testing
