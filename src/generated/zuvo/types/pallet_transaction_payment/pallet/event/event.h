#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_transaction_payment::pallet::event {

struct TransactionFeePaid {
    engine::FixedBytes<32> who;
    engine::U128 actualFee;
    engine::U128 tip;
    ZUVO_VARIANT(TransactionFeePaid, 0)
};
ZUVO_FIELDS(TransactionFeePaid, who, actualFee, tip);

/// The TransactionPayment pallet's events (pallet index 3): the fee each extrinsic paid.
struct Event : engine::Enum<Event, TransactionFeePaid> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_transaction_payment::pallet::event
