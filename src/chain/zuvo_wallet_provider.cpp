#include "chain/zuvo_wallet_provider.h"

#include "platform/async/detach.h"
#include "platform/async/timeout.h"
#include "platform/errors/errors.h"

#include <functional>

namespace zuvo::chain {
namespace rpc = platform::rpc;
namespace async = platform::async;
namespace errors = platform::errors;

namespace {
constexpr const char* kReadinessFailed = "ZUVO RPC readiness check failed.";

QCoro::Task<> _closeQuietly(std::shared_ptr<rpc::RpcProvider> client) {
    try {
        co_await client->close();
    } catch (...) {
        // Failures while closing a client are of no interest to anyone.
    }
}
} // namespace

std::string toString(WalletConnectionState state) {
    switch (state) {
    case WalletConnectionState::disconnected: return "WalletConnectionState.disconnected";
    case WalletConnectionState::connecting: return "WalletConnectionState.connecting";
    case WalletConnectionState::connected: return "WalletConnectionState.connected";
    case WalletConnectionState::error: return "WalletConnectionState.error";
    }
    return "WalletConnectionState.unknown";
}

ZuvoWalletProvider::ZuvoWalletProvider(platform::settings::Settings settings, rpc::RpcProviderFactory factory,
                                       QObject* parent)
    : QObject(parent), _settings(std::move(settings)), _factory(std::move(factory)) {
    if (!_factory) {
        _factory = [](const std::string& uri) { return rpc::makeRpcProvider(uri); };
    }
}

ZuvoWalletProvider::~ZuvoWalletProvider() {
    _alive.reset();
    // Closing fails what waits on these clients, so the coroutines waiting for them end now
    // (finding this object gone) instead of resuming on it later.
    for (auto client : {_trying.lock(), _provider}) {
        if (client) async::startDetached(_closeQuietly(client), "Closing the node connection");
    }
}

void ZuvoWalletProvider::_notify() {
    Q_EMIT changed();
}

QCoro::Task<bool> ZuvoWalletProvider::_isReadyZuvoProvider(std::shared_ptr<rpc::RpcProvider> provider) {
    const std::string expected = _settings.expectedChainName;
    const auto limit = _settings.nodeReadinessTimeout;
    async::Clock& clock = *_settings.clock;
    try {
        const rpc::RpcReply reply =
            co_await async::withTimeout(provider->request("system_chain"), limit, "system_chain readiness", clock);
        co_return !reply.hasError() && reply.result.isString() && reply.result.asString() == expected;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> ZuvoWalletProvider::connect() {
    // 1. A standing connection is not tested again here.
    if (!_attempts.running() && _state == WalletConnectionState::connected) co_return;
    // 2. One attempt at a time: a call while one runs (even from an observer of its first
    //    change) waits for that same attempt.
    const std::function<QCoro::Task<>()> start = [this] { return _attempt(); };
    auto attempt = _attempts.run(start);
    co_await std::move(attempt);
}

QCoro::Task<> ZuvoWalletProvider::_attempt() {
    _lastError.reset();
    _state = WalletConnectionState::connecting;
    _notify();
    co_await _connectInternal();
}

QCoro::Task<> ZuvoWalletProvider::_connectInternal() {
    const std::weak_ptr<int> alive = _alive;
    // 1. Close the old client; its holders keep a closed but valid object.
    if (auto old = _provider) {
        co_await _closeQuietly(old);
        if (alive.expired()) co_return;
    }
    _provider.reset();
    _api.reset();

    std::shared_ptr<rpc::RpcProvider> fresh;
    std::string failure;
    try {
        // 2. A new client for the endpoint.
        fresh = _factory(_settings.nodeEndpoint);
        _trying = fresh;
        // 3. It must prove ready.
        auto testing = _isReadyZuvoProvider(fresh);
        const bool ready = co_await std::move(testing);
        if (alive.expired()) co_return;
        _trying.reset();
        if (!ready) throw errors::StateError(kReadinessFailed);
        // 4. In service.
        _provider = fresh;
        _api = std::make_shared<generated::zuvo::Zuvo>(fresh);
        _state = WalletConnectionState::connected;
        _lastError.reset();
        _notify();
        co_return;
    } catch (const std::exception& e) {
        failure = errors::errorText(e);
    }
    // 5. Failed: nothing half-made stays behind.
    _trying.reset();
    if (fresh) {
        co_await _closeQuietly(fresh);
        if (alive.expired()) co_return;
    }
    _provider.reset();
    _api.reset();
    _state = WalletConnectionState::error;
    _lastError = failure;
    _notify();
}

QCoro::Task<bool> ZuvoWalletProvider::ensureConnected() {
    const std::weak_ptr<int> alive = _alive;
    // 1. A standing connection must answer again now.
    if (_state == WalletConnectionState::connected && _provider && _api) {
        auto tested = _provider;
        auto testing = _isReadyZuvoProvider(tested);
        const bool ready = co_await std::move(testing);
        if (alive.expired()) co_return false;
        if (ready && _provider == tested) co_return true;
        // A slow answer may come after a newer connection replaced the tested one: that newer
        // one is left alone, only the client that failed is closed.
        if (!ready && _provider == tested) {
            co_await disconnect();
            if (alive.expired()) co_return false;
        }
    }
    // 2. Connect, or wait for the attempt that runs.
    co_await connect();
    if (alive.expired()) co_return false;
    // 3.
    co_return _state == WalletConnectionState::connected && _provider && _api;
}

QCoro::Task<std::optional<ReadyConnection>> ZuvoWalletProvider::ensureReady() {
    const std::weak_ptr<int> alive = _alive;
    auto ensuring = ensureConnected();
    const bool connected = co_await std::move(ensuring);
    if (!connected || alive.expired() || !_provider || !_api) co_return std::nullopt;
    co_return ReadyConnection{_provider, _api};
}

QCoro::Task<> ZuvoWalletProvider::disconnect() {
    const std::weak_ptr<int> alive = _alive;
    if (auto client = _provider) {
        co_await _closeQuietly(client);
        if (alive.expired()) co_return;
        // A newer attempt may have connected while the old client closed: that connection is
        // not this call's to end.
        if (_provider != client) co_return;
    }
    _provider.reset();
    _api.reset();
    _state = WalletConnectionState::disconnected;
    _notify();
}

} // namespace zuvo::chain
