/*
 * Expands the codec body for Timepoint, which the multisig events embed by value.
 */
#include "generated/zuvo/types/pallet_multisig/timepoint/timepoint.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_multisig::timepoint {

ZUVO_DEFINE_CODEC(Timepoint);

} // namespace zuvo::generated::types::pallet_multisig::timepoint
