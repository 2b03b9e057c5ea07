/*
 * Joins the event enums of the runtime's pallets into one outer enum, so that a single decode
 * gives both the pallet and its event. Decoding takes two steps: the first byte picks a wrapper
 * struct here, and the rest goes to the Event type held in its value0, which reads its own variant
 * index and fields. A new pallet needs its include, a wrapper with its ZUVO_FIELDS line, and an
 * entry in the RuntimeEvent list.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/frame_system/pallet/event/event.h"
#include "generated/zuvo/types/pallet_ai_predictions/pallet/event/event.h"
#include "generated/zuvo/types/pallet_assets/pallet/event/event.h"
#include "generated/zuvo/types/pallet_balances/pallet/event/event.h"
#include "generated/zuvo/types/pallet_grandpa/pallet/event/event.h"
#include "generated/zuvo/types/pallet_multisig/pallet/event/event.h"
#include "generated/zuvo/types/pallet_nfts/pallet/event/event.h"
#include "generated/zuvo/types/pallet_proxy/pallet/event/event.h"
#include "generated/zuvo/types/pallet_reward_reserve/pallet/event/event.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/historical/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/pallet/event/event.h"
#include "generated/zuvo/types/pallet_staking/pallet/pallet/event/event.h"
#include "generated/zuvo/types/pallet_sudo/pallet/event/event.h"
#include "generated/zuvo/types/pallet_transaction_payment/pallet/event/event.h"
#include "generated/zuvo/types/pallet_vesting/pallet/event/event.h"
#include "generated/zuvo/types/pallet_zuvo_worlds/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_nelk_custody_governance/active/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/issuance_cap/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_allocator/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_amm/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_penalties/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/pallet/event/event.h"

namespace zuvo::generated::types::zuvo_runtime::runtime_event {

// Each variant is named after its pallet, its index is the pallet index and its one value is
// an event of that pallet's own `Event` enum. The declaration order is also the order in which
// a value's class is looked for; it is not the index order.

struct System {
    // The name value0 does not show in the JSON form, where the pallet name leads straight to the
    // inner event's variant.
    frame_system::pallet::event::Event value0;
    ZUVO_VARIANT(System, 0)
};
ZUVO_FIELDS(System, value0);

struct Balances {
    pallet_balances::pallet::event::Event value0;
    // Index 1 has no variant here; RuntimeCall gives it to Timestamp, which appears among the
    // calls only.
    ZUVO_VARIANT(Balances, 2)
};
ZUVO_FIELDS(Balances, value0);

// Has no counterpart in RuntimeCall, so index 3 is known for events but not for calls. The same
// holds for Historical, IssuanceCap and ValidatorSecurity.
struct TransactionPayment {
    pallet_transaction_payment::pallet::event::Event value0;
    ZUVO_VARIANT(TransactionPayment, 3)
};
ZUVO_FIELDS(TransactionPayment, value0);

struct Sudo {
    pallet_sudo::pallet::event::Event value0;
    ZUVO_VARIANT(Sudo, 4)
};
ZUVO_FIELDS(Sudo, value0);

struct Staking {
    pallet_staking::pallet::pallet::event::Event value0;
    // The index is given by hand and does not follow from the position: Staking is fifth in the
    // list, ahead of Session with 5, yet its first byte is 10.
    ZUVO_VARIANT(Staking, 10)
};
ZUVO_FIELDS(Staking, value0);

struct Session {
    pallet_session::pallet::event::Event value0;
    ZUVO_VARIANT(Session, 5)
};
ZUVO_FIELDS(Session, value0);

struct Historical {
    // This pallet sits in a namespace nested in pallet_session and has an Event type of its own.
    // It must not be swapped with the one Session holds, since the two belong to different
    // indices, 6 and 5.
    pallet_session::historical::pallet::event::Event value0;
    ZUVO_VARIANT(Historical, 6)
};
ZUVO_FIELDS(Historical, value0);

struct Grandpa {
    pallet_grandpa::pallet::event::Event value0;
    // Index 7, just before this one, is Babe in RuntimeCall and has no event variant.
    ZUVO_VARIANT(Grandpa, 8)
};
ZUVO_FIELDS(Grandpa, value0);

struct Vesting {
    pallet_vesting::pallet::event::Event value0;
    ZUVO_VARIANT(Vesting, 11)
};
ZUVO_FIELDS(Vesting, value0);

struct AiPredictions {
    pallet_ai_predictions::pallet::event::Event value0;
    ZUVO_VARIANT(AiPredictions, 12)
};
ZUVO_FIELDS(AiPredictions, value0);

struct RewardReserve {
    pallet_reward_reserve::pallet::event::Event value0;
    ZUVO_VARIANT(RewardReserve, 13)
};
ZUVO_FIELDS(RewardReserve, value0);

struct Multisig {
    pallet_multisig::pallet::event::Event value0;
    ZUVO_VARIANT(Multisig, 14)
};
ZUVO_FIELDS(Multisig, value0);

struct Proxy {
    pallet_proxy::pallet::event::Event value0;
    ZUVO_VARIANT(Proxy, 15)
};
ZUVO_FIELDS(Proxy, value0);

struct Assets {
    pallet_assets::pallet::event::Event value0;
    ZUVO_VARIANT(Assets, 16)
};
ZUVO_FIELDS(Assets, value0);

struct Nfts {
    pallet_nfts::pallet::event::Event value0;
    ZUVO_VARIANT(Nfts, 17)
};
ZUVO_FIELDS(Nfts, value0);

struct ZuvoWorlds {
    pallet_zuvo_worlds::pallet::event::Event value0;
    ZUVO_VARIANT(ZuvoWorlds, 18)
};
ZUVO_FIELDS(ZuvoWorlds, value0);

struct IssuanceCap {
    // The path starts at zuvo_runtime because this pallet's types are grouped under the runtime
    // itself, as are those of Amm, EquivocationPenalties and ZuvoNelkAssetAllocator.
    zuvo_runtime::issuance_cap::pallet::event::Event value0;
    ZUVO_VARIANT(IssuanceCap, 19)
};
ZUVO_FIELDS(IssuanceCap, value0);

struct SecurityBudget {
    pallet_security_budget::pallet::event::Event value0;
    ZUVO_VARIANT(SecurityBudget, 20)
};
ZUVO_FIELDS(SecurityBudget, value0);

struct ValidatorSecurity {
    // The variant is named ValidatorSecurity while its types live under
    // zuvo_validator_security::observation. An ExpiredObservationsPruned event takes 14 bytes in
    // all: 21, then 1, then three 4-byte numbers.
    zuvo_validator_security::observation::pallet::event::Event value0;
    ZUVO_VARIANT(ValidatorSecurity, 21)
};
ZUVO_FIELDS(ValidatorSecurity, value0);

struct FounderCustody {
    // Here too the variant name differs from the namespace of the event type it holds; the first
    // byte 22 is what ties them together.
    zuvo_nelk_custody_governance::active::pallet::event::Event value0;
    ZUVO_VARIANT(FounderCustody, 22)
};
ZUVO_FIELDS(FounderCustody, value0);

struct Amm {
    zuvo_runtime::nelk_amm::pallet::event::Event value0;
    // The indices have gaps: 23 and 25, on either side of this one, belong to no variant of this
    // enum.
    ZUVO_VARIANT(Amm, 24)
};
ZUVO_FIELDS(Amm, value0);

struct EquivocationPenalties {
    // A SlashTransferred event starts with the bytes 26 and 2, followed by 32 bytes of destination
    // and 16 of amount, 50 bytes in all.
    zuvo_runtime::nelk_penalties::pallet::event::Event value0;
    ZUVO_VARIANT(EquivocationPenalties, 26)
};
ZUVO_FIELDS(EquivocationPenalties, value0);

struct ZuvoNelkAssetAllocator {
    zuvo_runtime::nelk_allocator::pallet::event::Event value0;
    ZUVO_VARIANT(ZuvoNelkAssetAllocator, 27)
};
ZUVO_FIELDS(ZuvoNelkAssetAllocator, value0);

/// An event of the runtime: the pallet index, then the pallet's event. JSON
/// {"<Pallet>": {"<Variant>": fields}}.
struct RuntimeEvent
    : engine::Enum<RuntimeEvent, System, Balances, TransactionPayment, Sudo, Staking, Session, Historical, Grandpa,
                   Vesting, AiPredictions, RewardReserve, Multisig, Proxy, Assets, Nfts, ZuvoWorlds, IssuanceCap,
                   SecurityBudget, ValidatorSecurity, FounderCustody, Amm, EquivocationPenalties,
                   ZuvoNelkAssetAllocator> {
    ZUVO_ENUM(RuntimeEvent)
};
// Only declares the codec; runtime_event.cpp holds the definition.
ZUVO_CODEC(RuntimeEvent);

} // namespace zuvo::generated::types::zuvo_runtime::runtime_event
