/*
 * Asks the node for an account's next nonce and returns it as an unsigned number. The public
 * method passes the provider and address to a free coroutine, which therefore outlives the view if
 * need be.
 */
#include "generated/zuvo/zuvo/system_rpc.h"

#include "platform/errors/errors.h"

namespace zuvo::generated::zuvo {
namespace rpc = ::zuvo::platform::rpc;
namespace json = ::zuvo::platform::json;

namespace {

[[noreturn]] void _invalid() {
    throw ::zuvo::platform::errors::StateError("system_accountNextIndex returned an invalid response.");
}

QCoro::Task<uint64_t> _accountNextIndex(std::shared_ptr<rpc::RpcProvider> provider, std::string address) {
    json::List params{json::Value(std::move(address))};
    const rpc::RpcReply reply = co_await provider->request("system_accountNextIndex", std::move(params));
    const json::Value& result = reply.resultOrThrow("system_accountNextIndex");
    // The type is tested before the value is read, and the sign before the cast, which would turn
    // -1 into 18446744073709551615.
    if (!result.isInt() || result.asInt() < 0) _invalid();
    co_return static_cast<uint64_t>(result.asInt());
}

} // namespace

SystemRpc::SystemRpc(std::shared_ptr<rpc::RpcProvider> provider) : _provider(std::move(provider)) {}

QCoro::Task<uint64_t> SystemRpc::accountNextIndex(std::string address) const {
    return _accountNextIndex(_provider, std::move(address));
}

} // namespace zuvo::generated::zuvo
