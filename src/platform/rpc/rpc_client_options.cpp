/*
 * Copies the given TLS configuration, or Qt's default one, and turns peer verification on in that
 * copy.
 */
#include "platform/rpc/rpc_client_options.h"

namespace zuvo::platform::rpc {

QSslConfiguration verifiedSslConfiguration(const RpcClientOptions& options) {
    QSslConfiguration config = options.sslConfiguration.value_or(QSslConfiguration::defaultConfiguration());
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

} // namespace zuvo::platform::rpc
