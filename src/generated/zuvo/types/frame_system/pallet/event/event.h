/*
 * Models what the System pallet reports about a block's extrinsics, accounts and runtime code, in
 * SCALE form. An event is one index byte, the number given beside the variant's name, followed by
 * its fields in ZUVO_FIELDS order with no names or padding. Event joins the variants into one sum
 * type whose codec is defined in the matching source.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/frame_system/dispatch_event_info/dispatch_event_info.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

namespace zuvo::generated::types::frame_system::pallet::event {

struct ExtrinsicSuccess {
    frame_system::dispatch_event_info::DispatchEventInfo dispatchInfo;
    ZUVO_VARIANT(ExtrinsicSuccess, 0)
};
ZUVO_FIELDS(ExtrinsicSuccess, dispatchInfo);

// The error comes before the dispatch info and its length depends on its kind, so dispatchInfo has
// no fixed offset and can be read only once the error is decoded.
struct ExtrinsicFailed {
    sp_runtime::dispatch_error::DispatchError dispatchError;
    frame_system::dispatch_event_info::DispatchEventInfo dispatchInfo;
    ZUVO_VARIANT(ExtrinsicFailed, 1)
};
ZUVO_FIELDS(ExtrinsicFailed, dispatchError, dispatchInfo);

ZUVO_UNIT_VARIANT(CodeUpdated, 2);

struct NewAccount {
    engine::FixedBytes<32> account;
    ZUVO_VARIANT(NewAccount, 3)
};
ZUVO_FIELDS(NewAccount, account);

struct KilledAccount {
    engine::FixedBytes<32> account;
    ZUVO_VARIANT(KilledAccount, 4)
};
ZUVO_FIELDS(KilledAccount, account);

// Carries the hash of the remark, not its text: 1 + 32 + 32 = 65 bytes whatever the remark's
// length.
struct Remarked {
    engine::FixedBytes<32> sender;
    engine::FixedBytes<32> hash;
    ZUVO_VARIANT(Remarked, 5)
};
ZUVO_FIELDS(Remarked, sender, hash);

struct UpgradeAuthorized {
    engine::FixedBytes<32> codeHash;
    bool checkVersion;
    ZUVO_VARIANT(UpgradeAuthorized, 6)
};
ZUVO_FIELDS(UpgradeAuthorized, codeHash, checkVersion);

struct RejectedInvalidAuthorizedUpgrade {
    engine::FixedBytes<32> codeHash;
    sp_runtime::dispatch_error::DispatchError error;
    ZUVO_VARIANT(RejectedInvalidAuthorizedUpgrade, 7)
};
ZUVO_FIELDS(RejectedInvalidAuthorizedUpgrade, codeHash, error);

/// The System pallet's events (pallet index 0): how each extrinsic went, accounts made and
/// reaped, remarks and code upgrades.
struct Event
    : engine::Enum<Event, ExtrinsicSuccess, ExtrinsicFailed, CodeUpdated, NewAccount, KilledAccount, Remarked,
                   UpgradeAuthorized, RejectedInvalidAuthorizedUpgrade> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::frame_system::pallet::event
