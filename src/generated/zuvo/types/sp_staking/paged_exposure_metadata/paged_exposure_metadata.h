#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_staking::paged_exposure_metadata {

/// A validator's stake and reward-page count in an era (Staking.ErasStakersOverview).
struct PagedExposureMetadata {
    engine::Compact total;
    engine::Compact own;
    uint32_t nominatorCount;
    uint32_t pageCount;
    ZUVO_STRUCT(PagedExposureMetadata)
};
ZUVO_FIELDS(PagedExposureMetadata, total, own, nominatorCount, pageCount);
ZUVO_CODEC(PagedExposureMetadata);

} // namespace zuvo::generated::types::sp_staking::paged_exposure_metadata
