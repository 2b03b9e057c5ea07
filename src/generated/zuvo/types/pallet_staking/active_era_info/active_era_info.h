#pragma once

#include "generated/zuvo/engine/engine.h"

#include <optional>

namespace zuvo::generated::types::pallet_staking::active_era_info {

/// The active staking era and its optional start (Staking.ActiveEra).
struct ActiveEraInfo {
    uint32_t index;
    std::optional<engine::U64> start;
    ZUVO_STRUCT(ActiveEraInfo)
};
ZUVO_FIELDS(ActiveEraInfo, index, start);
ZUVO_CODEC(ActiveEraInfo);

} // namespace zuvo::generated::types::pallet_staking::active_era_info
