/*
 * Wraps pool actions and adds the pallet's own approval and activation events in one enum.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/asset/asset.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/event_v1/event_v1.h"

namespace zuvo::generated::types::zuvo_runtime::nelk_amm::pallet::event {

using zuvo_nelk_amm::v1::asset::Asset;
using zuvo_nelk_amm::v1::event_v1::EventV1;

// Two index bytes lead the encoding, this enum's and then the action's: 0, 3 opens a
// `SwapExecuted`.
struct Notice {
    EventV1 event;
    ZUVO_VARIANT(Notice, 0)
};
ZUVO_FIELDS(Notice, event);

// Native with Registered 7 takes 1 + 1 + 5 + 4 = 11 bytes, index and `at` included.
struct PairApproved {
    Asset assetA;
    Asset assetB;
    uint32_t at;
    ZUVO_VARIANT(PairApproved, 1)
};
ZUVO_FIELDS(PairApproved, assetA, assetB, at);

struct Activated {
    uint32_t at;
    ZUVO_VARIANT(Activated, 2)
};
ZUVO_FIELDS(Activated, at);

/// The Amm pallet's events (runtime event index 24); pool actions come as a `Notice`.
struct Event : engine::Enum<Event, Notice, PairApproved, Activated> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_runtime::nelk_amm::pallet::event
