/*
 * Defines the codec for one nominator's entry, 32 account bytes followed by a compact amount.
 */
#include "generated/zuvo/types/sp_staking/individual_exposure/individual_exposure.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_staking::individual_exposure {

ZUVO_DEFINE_CODEC(IndividualExposure);

} // namespace zuvo::generated::types::sp_staking::individual_exposure
