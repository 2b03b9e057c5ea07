/*
 * Describes the stages of an account's vesting as three events joined in one enum by index.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_vesting::pallet::event {

// Fixed size: 1 index byte, 32 for the account and 4 for the schedule index make 37.
struct VestingCreated {
    engine::FixedBytes<32> account;
    uint32_t scheduleIndex;
    ZUVO_VARIANT(VestingCreated, 0)
};
ZUVO_FIELDS(VestingCreated, account, scheduleIndex);

struct VestingUpdated {
    engine::FixedBytes<32> account;
    // Full-width 128-bit integer, so it takes 16 bytes whatever its value, unlike a compact one.
    engine::U128 unvested;
    ZUVO_VARIANT(VestingUpdated, 1)
};
ZUVO_FIELDS(VestingUpdated, account, unvested);

struct VestingCompleted {
    engine::FixedBytes<32> account;
    ZUVO_VARIANT(VestingCompleted, 2)
};
ZUVO_FIELDS(VestingCompleted, account);

/// The Vesting pallet's events (pallet index 11).
struct Event : engine::Enum<Event, VestingCreated, VestingUpdated, VestingCompleted> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_vesting::pallet::event
