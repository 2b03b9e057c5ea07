#pragma once

#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/async/single_flight.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace zuvo::chain {

/// What the Home screen shows of the node connection.
enum class WalletConnectionState { disconnected, connecting, connected, error };

/// "WalletConnectionState." + the value's name.
std::string toString(WalletConnectionState state);

/// The client and API root of a connection that has just proved ready, as an action took them
/// at its check. The action keeps using these for its whole run: a reconnect, or another
/// caller's failed check that clears the provider's own, leaves them valid (a closed client
/// fails its requests; it is never null).
struct ReadyConnection {
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
};

/// The wallet's one connection to the node for the whole run: the JSON-RPC client of the
/// current connection and the API root built on it, replaced together on every new attempt.
/// A connection counts as usable only when the node has just answered "system_chain" with the
/// expected chain name within the readiness limit. At most one attempt runs at a time.
/// Observers are told of every change through `changed`.
class ZuvoWalletProvider : public QObject {
    Q_OBJECT

public:
    /// `factory` makes the client for the endpoint; by default the real clients
    /// (platform::rpc::makeRpcProvider).
    explicit ZuvoWalletProvider(platform::settings::Settings settings, platform::rpc::RpcProviderFactory factory = {},
                                QObject* parent = nullptr);
    /// Safe at any moment: the clients in use are closed (so that what waits on them ends) and
    /// no attempt, check or close still running touches this object when it resumes.
    ~ZuvoWalletProvider() override;

    /// Shared: whoever took them keeps them valid after a reconnect replaced them here.
    std::shared_ptr<platform::rpc::RpcProvider> provider() const { return _provider; }
    std::shared_ptr<generated::zuvo::Zuvo> api() const { return _api; }
    WalletConnectionState state() const noexcept { return _state; }
    const std::optional<std::string>& lastError() const noexcept { return _lastError; }
    bool connecting() const noexcept { return _attempts.running(); }

    /// Starts an attempt unless one runs (then waits for it) or the connection stands (then
    /// returns at once). Failures end in `error` with `lastError`; nothing is thrown.
    QCoro::Task<> connect();
    /// Tests a standing connection (one "system_chain") and reconnects when it fails; true
    /// exactly when afterwards the state is connected with a client and an API root.
    QCoro::Task<bool> ensureConnected();
    /// `ensureConnected`, handing over the client and API root it proved; none when there is no
    /// connection. What a screen action holds from its check to its end.
    QCoro::Task<std::optional<ReadyConnection>> ensureReady();
    /// Closes the current client and returns to `disconnected`; `lastError` is kept. A newer
    /// connection made while the client closed is left standing.
    QCoro::Task<> disconnect();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> _isReadyZuvoProvider(std::shared_ptr<platform::rpc::RpcProvider> provider);
    QCoro::Task<> _attempt();
    QCoro::Task<> _connectInternal();
    void _notify();

    platform::settings::Settings _settings;
    platform::rpc::RpcProviderFactory _factory;
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    WalletConnectionState _state = WalletConnectionState::disconnected;
    std::optional<std::string> _lastError;
    platform::async::SingleFlight<void> _attempts;
    /// The client of the attempt in flight, until it is in service or closed.
    std::weak_ptr<platform::rpc::RpcProvider> _trying;
    /// Expires with this object: every coroutine of it looks before touching it after an await.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

} // namespace zuvo::chain
