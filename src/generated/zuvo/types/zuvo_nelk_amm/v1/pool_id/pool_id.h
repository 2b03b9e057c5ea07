#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/asset/asset.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::pool_id {

using asset::Asset;

/// The two assets of a pool, in their order ((A, B) and (B, A) are different pools). 2 to 10
/// bytes, no index byte.
struct PoolId {
    Asset asset0;
    Asset asset1;
    ZUVO_STRUCT(PoolId)
};
ZUVO_FIELDS(PoolId, asset0, asset1);
ZUVO_CODEC(PoolId);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::pool_id
