#pragma once

#include "platform/async/clock.h"

#include <QSslConfiguration>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zuvo::platform::rpc {

/// How a client connects. The defaults are the production ones.
struct RpcClientOptions {
    /// TLS for wss and https. None means the system's certificate authorities. Whatever is given,
    /// the peer is always verified in full and TLS errors are never ignored.
    std::optional<QSslConfiguration> sslConfiguration;
    /// Drives the reconnection back-off.
    async::Clock* clock = &async::systemClock();
    /// The first pause before reconnecting; it doubles after each failed attempt up to the maximum.
    std::chrono::milliseconds reconnectInitialDelay{250};
    std::chrono::milliseconds reconnectMaxDelay{10'000};
    /// Largest reply accepted (metadata and runtime code run to several megabytes of hex).
    int64_t maxMessageSize = 64LL * 1024 * 1024;
};

/// The TLS configuration a client uses: the given one (or the system default) with full peer
/// verification forced on.
QSslConfiguration verifiedSslConfiguration(const RpcClientOptions& options);

} // namespace zuvo::platform::rpc
