#include "generated/zuvo/zuvo/zuvo.h"

namespace zuvo::generated::zuvo {

Zuvo::Zuvo(std::shared_ptr<::zuvo::platform::rpc::RpcProvider> provider)
    : rpc{StateRpc(provider), SystemRpc(provider)} {}

} // namespace zuvo::generated::zuvo
