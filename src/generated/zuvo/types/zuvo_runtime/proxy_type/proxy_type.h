#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_runtime::proxy_type {

/// The chain's own kinds of proxy.
ZUVO_C_LIKE_ENUM(ProxyType, auditOnly, presale, ecosystem, liquidity, community);
ZUVO_CODEC(ProxyType);

} // namespace zuvo::generated::types::zuvo_runtime::proxy_type
