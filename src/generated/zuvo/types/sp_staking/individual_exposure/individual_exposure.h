#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_staking::individual_exposure {

/// One nominator's stake behind a validator.
struct IndividualExposure {
    engine::FixedBytes<32> who;
    engine::Compact value;
    ZUVO_STRUCT(IndividualExposure)
};
ZUVO_FIELDS(IndividualExposure, who, value);
ZUVO_CODEC(IndividualExposure);

} // namespace zuvo::generated::types::sp_staking::individual_exposure
