/*
 * Turns typed state queries into JSON-RPC requests and checks the replies. Each public method
 * builds its positional parameter list as hex text and hands it, with the shared provider, to a
 * free coroutine that sends the request, raises a node error and converts the result. The methods
 * are not coroutines themselves, so nothing in a waiting call refers back to the StateRpc.
 */
#include "generated/zuvo/zuvo/state_rpc.h"

#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

namespace zuvo::generated::zuvo {
namespace rpc = ::zuvo::platform::rpc;
namespace hex = ::zuvo::platform::hex;
namespace json = ::zuvo::platform::json;
namespace errors = ::zuvo::platform::errors;
using ::zuvo::platform::scale::Bytes;

namespace {

[[noreturn]] void _invalid(const char* method) {
    throw errors::StateError(std::string(method) + " returned an invalid response.");
}

// The calls run as free coroutines over their own copy of the provider, so a view that goes
// away while a call waits leaves the call intact.

QCoro::Task<std::optional<Bytes>> _getStorage(std::shared_ptr<rpc::RpcProvider> provider, json::List params) {
    const rpc::RpcReply reply = co_await provider->request("state_getStorage", std::move(params));
    const json::Value& result = reply.resultOrThrow("state_getStorage");
    // Has to come before the string check: null means that the entry is absent, and would
    // otherwise be reported as an invalid response.
    if (result.isNull()) co_return std::nullopt;
    if (!result.isString()) _invalid("state_getStorage");
    co_return hex::decode(result.asString());
}

QCoro::Task<std::vector<Bytes>> _getKeysPaged(std::shared_ptr<rpc::RpcProvider> provider, json::List params) {
    const rpc::RpcReply reply = co_await provider->request("state_getKeysPaged", std::move(params));
    const json::Value& result = reply.resultOrThrow("state_getKeysPaged");
    if (!result.isList()) _invalid("state_getKeysPaged");
    std::vector<Bytes> keys;
    keys.reserve(result.asList().size());
    for (const auto& key : result.asList()) {
        // One entry of the wrong type fails the whole page, so a caller never gets a shortened
        // list.
        if (!key.isString()) _invalid("state_getKeysPaged");
        keys.push_back(hex::decode(key.asString()));
    }
    co_return keys;
}

QCoro::Task<rpc::RuntimeVersionInfo> _getRuntimeVersion(std::shared_ptr<rpc::RpcProvider> provider, json::List params) {
    const rpc::RpcReply reply = co_await provider->request("state_getRuntimeVersion", std::move(params));
    // There is no shape check here, as fromJson receives the result directly.
    co_return rpc::RuntimeVersionInfo::fromJson(reply.resultOrThrow("state_getRuntimeVersion"));
}

} // namespace

StateRpc::StateRpc(std::shared_ptr<rpc::RpcProvider> provider) : _provider(std::move(provider)) {}

QCoro::Task<std::optional<Bytes>> StateRpc::getStorage(Bytes key, std::optional<BlockHash> at) const {
    json::List params{json::Value(hex::encode(key))};
    // Without a block the parameter is left out, not sent as null, and the node then reads at its
    // best block.
    if (at) params.emplace_back(hex::encode(*at));
    return _getStorage(_provider, std::move(params));
}

QCoro::Task<std::vector<Bytes>> StateRpc::getKeysPaged(Bytes prefix, uint32_t count, std::optional<Bytes> startKey,
                                                       std::optional<BlockHash> at) const {
    // Parameters go by position, so a missing start key is sent as null to keep the block hash
    // fourth. A first page of 100 keys at a block is [prefix, 100, null, at].
    json::List params{json::Value(hex::encode(prefix)), json::Value(count),
                      startKey ? json::Value(hex::encode(*startKey)) : json::Value()};
    if (at) params.emplace_back(hex::encode(*at));
    return _getKeysPaged(_provider, std::move(params));
}

QCoro::Task<rpc::RuntimeVersionInfo> StateRpc::getRuntimeVersion(std::optional<BlockHash> at) const {
    json::List params;
    if (at) params.emplace_back(hex::encode(*at));
    return _getRuntimeVersion(_provider, std::move(params));
}

} // namespace zuvo::generated::zuvo
