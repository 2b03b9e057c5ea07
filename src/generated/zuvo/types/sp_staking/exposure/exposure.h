/*
 * Describes a validator's stake as a total, its own part and the nominators' parts.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_staking/individual_exposure/individual_exposure.h"

#include <vector>

namespace zuvo::generated::types::sp_staking::exposure {

/// A validator's stake in an era (Staking.ErasStakersClipped).
struct Exposure {
    engine::Compact total;
    engine::Compact own;
    // Written as a compact count and then the entries; an empty list is a single zero byte.
    std::vector<individual_exposure::IndividualExposure> others;
    ZUVO_STRUCT(Exposure)
};
ZUVO_FIELDS(Exposure, total, own, others);
ZUVO_CODEC(Exposure);

} // namespace zuvo::generated::types::sp_staking::exposure
