#pragma once

#include "generated/zuvo/zuvo/state_rpc.h"
#include "generated/zuvo/zuvo/system_rpc.h"

namespace zuvo::generated::zuvo {

/// The RPC views of one connection, both over the same client.
struct Rpc {
    StateRpc state;
    SystemRpc system;
};

} // namespace zuvo::generated::zuvo
