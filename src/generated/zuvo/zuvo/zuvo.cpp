/*
 * Wires the API root's views to one shared provider.
 */
#include "generated/zuvo/zuvo/zuvo.h"

namespace zuvo::generated::zuvo {

// The queries are built from rpc.state, so rpc must stay declared before query.
Zuvo::Zuvo(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider)
    : rpc{StateRpc(provider), SystemRpc(provider)},
      query{pallets::system::Queries(rpc.state), pallets::staking::Queries(rpc.state),
            pallets::session::Queries(rpc.state), pallets::nfts::Queries(rpc.state),
            pallets::security_budget::Queries(rpc.state)} {}

} // namespace zuvo::generated::zuvo
