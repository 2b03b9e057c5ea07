/*
 * Defines the codec for a validator's exposure, nested nominator entries included.
 */
#include "generated/zuvo/types/sp_staking/exposure/exposure.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_staking::exposure {

ZUVO_DEFINE_CODEC(Exposure);

} // namespace zuvo::generated::types::sp_staking::exposure
