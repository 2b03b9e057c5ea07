/*
 * Provides the codec of the active era record, including its optional start time.
 */
#include "generated/zuvo/types/pallet_staking/active_era_info/active_era_info.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::active_era_info {

ZUVO_DEFINE_CODEC(ActiveEraInfo);

} // namespace zuvo::generated::types::pallet_staking::active_era_info
