#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::call {

ZUVO_UNIT_VARIANT(Activate, 0);

/// Claims one reward page of a validator for an era.
struct ClaimRewardPage {
    uint32_t era;
    engine::FixedBytes<32> validator;
    uint32_t page;
    ZUVO_VARIANT(ClaimRewardPage, 1)
};
ZUVO_FIELDS(ClaimRewardPage, era, validator, page);

ZUVO_UNIT_VARIANT(RetryNormalFee, 2);
// Never built: index and name only, its arguments are not modelled.
ZUVO_UNIT_VARIANT(RetryTip, 3);

/// The SecurityBudget pallet's calls.
struct Call : engine::Enum<Call, Activate, ClaimRewardPage, RetryNormalFee, RetryTip> {
    ZUVO_CALL_ENUM(Call)
};
ZUVO_CODEC(Call);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::call
