/*
 * Defines the struct codec for a pool's ordered pair of assets.
 */
#include "generated/zuvo/types/zuvo_nelk_amm/v1/pool_id/pool_id.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::pool_id {

ZUVO_DEFINE_CODEC(PoolId);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::pool_id
