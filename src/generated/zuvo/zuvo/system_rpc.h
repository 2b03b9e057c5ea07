#pragma once

#include "platform/rpc/rpc_provider.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <string>

namespace zuvo::generated::zuvo {

/// The system RPC view of one connection.
class SystemRpc {
public:
    explicit SystemRpc(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider);

    /// "system_accountNextIndex" [address]: the account's next nonce. An error reply fails with
    /// the node's text; a result that is not a non-negative integer is a StateError.
    QCoro::Task<uint64_t> accountNextIndex(std::string address) const;

    const std::shared_ptr<::zuvo::platform::rpc::RpcProvider>& provider() const noexcept { return _provider; }

private:
    std::shared_ptr<::zuvo::platform::rpc::RpcProvider> _provider;
};

} // namespace zuvo::generated::zuvo
