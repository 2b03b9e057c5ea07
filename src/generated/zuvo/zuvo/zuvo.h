#pragma once

#include "generated/zuvo/zuvo/extrinsics.h"
#include "generated/zuvo/zuvo/queries.h"
#include "generated/zuvo/zuvo/registry.h"
#include "generated/zuvo/zuvo/rpc.h"
#include "platform/rpc/rpc_provider.h"

#include <memory>

namespace zuvo::generated::zuvo {

/// The API root of one node connection: the storage queries, the RPC views of its client, the
/// call builders and the signed-extension registry. Making it sends nothing, and it neither
/// connects nor closes the client; it keeps the client alive for as long as anyone holds it.
class Zuvo {
public:
    explicit Zuvo(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider);

    Rpc rpc;
    Queries query;
    Extrinsics tx;
    Registry registry{4};

    const std::shared_ptr<::zuvo::platform::rpc::RpcProvider>& provider() const noexcept { return rpc.state.provider(); }
};

} // namespace zuvo::generated::zuvo
