/*
 * Describes how custody requests progress, as an approval event and a withdrawal event in one
 * enum. Both start with the fund's category and the request id.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/zuvo_nelk_custody_governance/custody_category/custody_category.h"

namespace zuvo::generated::types::zuvo_nelk_custody_governance::active::pallet::event {

using zuvo_nelk_custody_governance::custody_category::CustodyCategory;

// Fixed size: 1 index byte, 1 for the category, 8 for the id, 32 for the signer and 1 for the
// count make 43.
struct ApprovalRecorded {
    CustodyCategory category;
    engine::U64 requestId;
    engine::FixedBytes<32> signer;
    // One byte, so the count tops out at 255.
    uint8_t approvalCount;
    ZUVO_VARIANT(ApprovalRecorded, 0)
};
ZUVO_FIELDS(ApprovalRecorded, category, requestId, signer, approvalCount);

struct WithdrawalExecuted {
    CustodyCategory category;
    engine::U64 requestId;
    engine::FixedBytes<32> destination;
    engine::U128 amount;
    ZUVO_VARIANT(WithdrawalExecuted, 1)
};
ZUVO_FIELDS(WithdrawalExecuted, category, requestId, destination, amount);

/// The FounderCustody pallet's events (runtime event index 22).
struct Event : engine::Enum<Event, ApprovalRecorded, WithdrawalExecuted> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_nelk_custody_governance::active::pallet::event
