/*
 * Provides the codec of the nominations record, whose target list varies in length.
 */
#include "generated/zuvo/types/pallet_staking/nominations/nominations.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::nominations {

ZUVO_DEFINE_CODEC(Nominations);

} // namespace zuvo::generated::types::pallet_staking::nominations
