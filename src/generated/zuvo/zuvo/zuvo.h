#pragma once

#include "generated/zuvo/zuvo/rpc.h"
#include "platform/rpc/rpc_provider.h"

#include <memory>

namespace zuvo::generated::zuvo {

/// The API root of one node connection: the RPC views of its client. Making it sends nothing,
/// and it neither connects nor closes the client; it keeps the client alive for as long as
/// anyone holds the root.
class Zuvo {
public:
    explicit Zuvo(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider);

    Rpc rpc;

    const std::shared_ptr<::zuvo::platform::rpc::RpcProvider>& provider() const noexcept { return rpc.state.provider(); }
};

} // namespace zuvo::generated::zuvo
