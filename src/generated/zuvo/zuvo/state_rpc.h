#pragma once

#include "platform/rpc/rpc_provider.h"
#include "platform/rpc/runtime_version_info.h"
#include "platform/scale/scale.h"

#include <QCoroTask>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zuvo::generated::zuvo {

/// A block hash as the storage reads take it; none means the node's best block.
using BlockHash = std::array<uint8_t, 32>;

/// The state RPC view of one connection: storage reads, paged key listing and the runtime
/// version. A reply that carries an error fails the call with the node's text
/// (platform::rpc::RpcCallError); it never reads as an absent value.
class StateRpc {
public:
    explicit StateRpc(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider);

    /// "state_getStorage" with ["0x" + key] or ["0x" + key, "0x" + at]: none for a null result,
    /// else the bytes of the result's hex text (a malformed text is a FormatError).
    QCoro::Task<std::optional<::zuvo::platform::scale::Bytes>> getStorage(::zuvo::platform::scale::Bytes key,
                                                                           std::optional<BlockHash> at = std::nullopt) const;

    /// "state_getKeysPaged" [prefix, count, start key or null, at]: the keys below `prefix`
    /// after `startKey`, at most `count` of them.
    QCoro::Task<std::vector<::zuvo::platform::scale::Bytes>> getKeysPaged(
        ::zuvo::platform::scale::Bytes prefix, uint32_t count,
        std::optional<::zuvo::platform::scale::Bytes> startKey = std::nullopt,
        std::optional<BlockHash> at = std::nullopt) const;

    /// "state_getRuntimeVersion" with no parameters (the best block) or [at]; a result that is
    /// not a JSON object is a StateError.
    QCoro::Task<::zuvo::platform::rpc::RuntimeVersionInfo> getRuntimeVersion(
        std::optional<BlockHash> at = std::nullopt) const;

    const std::shared_ptr<::zuvo::platform::rpc::RpcProvider>& provider() const noexcept { return _provider; }

private:
    std::shared_ptr<::zuvo::platform::rpc::RpcProvider> _provider;
};

} // namespace zuvo::generated::zuvo
