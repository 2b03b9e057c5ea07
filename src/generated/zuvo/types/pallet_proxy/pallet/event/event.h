/*
 * Describes the proxy pallet's events as one tagged union. A payload struct states its variant
 * index, 0 to 6, in ZUVO_VARIANT and lists its members in ZUVO_FIELDS, and Event joins the structs
 * as alternatives under a single codec. The chain fixes both the indices and the member order, so
 * a change on this side alone makes decoding go wrong.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_proxy/deposit_kind/deposit_kind.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"
#include "generated/zuvo/types/zuvo_runtime/proxy_type/proxy_type.h"

namespace zuvo::generated::types::pallet_proxy::pallet::event {

struct ProxyExecuted {
    // Outcome of the proxied call: the event is emitted for a failed call too, so read this before
    // treating the action as done.
    sp_runtime::dispatch_error::DispatchResult result;
    ZUVO_VARIANT(ProxyExecuted, 0)
};
ZUVO_FIELDS(ProxyExecuted, result);

struct PureCreated {
    engine::FixedBytes<32> pure;
    engine::FixedBytes<32> who;
    zuvo_runtime::proxy_type::ProxyType proxyType;
    // Tells apart pure accounts made by one account within the same transaction; two bytes wide on
    // the chain.
    uint16_t disambiguationIndex;
    ZUVO_VARIANT(PureCreated, 1)
};
ZUVO_FIELDS(PureCreated, pure, who, proxyType, disambiguationIndex);

struct PureKilled {
    engine::FixedBytes<32> pure;
    engine::FixedBytes<32> spawner;
    zuvo_runtime::proxy_type::ProxyType proxyType;
    uint16_t disambiguationIndex;
    ZUVO_VARIANT(PureKilled, 2)
};
ZUVO_FIELDS(PureKilled, pure, spawner, proxyType, disambiguationIndex);

struct Announced {
    engine::FixedBytes<32> real;
    engine::FixedBytes<32> proxy;
    // Only the hash is announced, so the call itself can't be shown from this event.
    engine::FixedBytes<32> callHash;
    ZUVO_VARIANT(Announced, 3)
};
ZUVO_FIELDS(Announced, real, proxy, callHash);

struct ProxyAdded {
    engine::FixedBytes<32> delegator;
    engine::FixedBytes<32> delegatee;
    zuvo_runtime::proxy_type::ProxyType proxyType;
    // Counted in blocks, not seconds; 0 means no announcement is needed.
    uint32_t delay;
    ZUVO_VARIANT(ProxyAdded, 4)
};
ZUVO_FIELDS(ProxyAdded, delegator, delegatee, proxyType, delay);

struct ProxyRemoved {
    engine::FixedBytes<32> delegator;
    engine::FixedBytes<32> delegatee;
    zuvo_runtime::proxy_type::ProxyType proxyType;
    uint32_t delay;
    ZUVO_VARIANT(ProxyRemoved, 5)
};
ZUVO_FIELDS(ProxyRemoved, delegator, delegatee, proxyType, delay);

struct DepositPoked {
    engine::FixedBytes<32> who;
    pallet_proxy::deposit_kind::DepositKind kind;
    // The deposit can move either way, so compare before subtracting: from 20 to 15, new minus old
    // has no unsigned result.
    engine::U128 oldDeposit;
    engine::U128 newDeposit;
    ZUVO_VARIANT(DepositPoked, 6)
};
ZUVO_FIELDS(DepositPoked, who, kind, oldDeposit, newDeposit);

/// The Proxy pallet's events (pallet index 15).
struct Event
    : engine::Enum<Event, ProxyExecuted, PureCreated, PureKilled, Announced, ProxyAdded, ProxyRemoved,
                   DepositPoked> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_proxy::pallet::event
