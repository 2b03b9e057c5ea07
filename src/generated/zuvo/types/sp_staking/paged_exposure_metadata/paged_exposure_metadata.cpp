/*
 * Defines the codec for exposure metadata, two compact amounts followed by two fixed four-byte
 * counts.
 */
#include "generated/zuvo/types/sp_staking/paged_exposure_metadata/paged_exposure_metadata.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_staking::paged_exposure_metadata {

ZUVO_DEFINE_CODEC(PagedExposureMetadata);

} // namespace zuvo::generated::types::sp_staking::paged_exposure_metadata
