/*
 * Describes the pallet's events as separate structs and joins them into one enum. The index given
 * to each struct picks it on the wire, so it has to equal the runtime's number.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

#include <optional>

namespace zuvo::generated::types::pallet_sudo::pallet::event {

struct Sudid {
    sp_runtime::dispatch_error::DispatchResult sudoResult;
    ZUVO_VARIANT(Sudid, 0)
};
ZUVO_FIELDS(Sudid, sudoResult);

struct KeyChanged {
    // An optional takes one presence byte, followed by the 32 account bytes when a previous key
    // existed.
    std::optional<sp_core::crypto::account_id32::AccountId32> old;
    // The trailing underscore is needed because `new` is a C++ keyword.
    engine::FixedBytes<32> new_;
    ZUVO_VARIANT(KeyChanged, 1)
};
ZUVO_FIELDS(KeyChanged, old, new_);

ZUVO_UNIT_VARIANT(KeyRemoved, 2);

struct SudoAsDone {
    sp_runtime::dispatch_error::DispatchResult sudoResult;
    ZUVO_VARIANT(SudoAsDone, 3)
};
ZUVO_FIELDS(SudoAsDone, sudoResult);

/// The Sudo pallet's events (pallet index 4); a dispatch result's error is written as the
/// `DispatchError`'s JSON form.
struct Event : engine::Enum<Event, Sudid, KeyChanged, KeyRemoved, SudoAsDone> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_sudo::pallet::event
