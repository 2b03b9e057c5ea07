/*
 * Describes what can happen to a liquidity pool as four events joined in one enum. Each begins
 * with the pool's asset pair, so a reader can tie an action to its pool before looking at the
 * amounts. Amounts are full-width 128-bit integers rather than compact ones.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/asset/asset.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/pool_id/pool_id.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::event_v1 {

using sp_core::crypto::account_id32::AccountId32;
using asset::Asset;
using pool_id::PoolId;

// The pair has no index byte of its own: Native with Registered 7 is 0, 1, 7, 0, 0, 0 after this
// event's index.
struct PoolCreated {
    PoolId pool;
    AccountId32 creator;
    AccountId32 custodyAccount;
    ZUVO_VARIANT(PoolCreated, 0)
};
ZUVO_FIELDS(PoolCreated, pool, creator, custodyAccount);

struct LiquidityAdded {
    PoolId pool;
    AccountId32 provider;
    engine::U128 amount0;
    engine::U128 amount1;
    engine::U128 lpMinted;
    ZUVO_VARIANT(LiquidityAdded, 1)
};
ZUVO_FIELDS(LiquidityAdded, pool, provider, amount0, amount1, lpMinted);

struct LiquidityRemoved {
    PoolId pool;
    AccountId32 provider;
    // Recorded apart from the provider, so the two accounts can differ.
    AccountId32 recipient;
    engine::U128 amount0;
    engine::U128 amount1;
    engine::U128 lpBurned;
    ZUVO_VARIANT(LiquidityRemoved, 2)
};
ZUVO_FIELDS(LiquidityRemoved, pool, provider, recipient, amount0, amount1, lpBurned);

struct SwapExecuted {
    PoolId pool;
    AccountId32 trader;
    AccountId32 recipient;
    // The pool's asset order does not give the swap's direction, so both sides are named here.
    Asset assetIn;
    Asset assetOut;
    engine::U128 amountIn;
    engine::U128 amountOut;
    engine::U128 totalFee;
    engine::U128 protocolFee;
    bool exactOutput;
    ZUVO_VARIANT(SwapExecuted, 3)
};
ZUVO_FIELDS(SwapExecuted, pool, trader, recipient, assetIn, assetOut, amountIn, amountOut, totalFee, protocolFee,
            exactOutput);

/// A pool action, carried by the Amm pallet's `Notice`.
struct EventV1 : engine::Enum<EventV1, PoolCreated, LiquidityAdded, LiquidityRemoved, SwapExecuted> {
    ZUVO_ENUM(EventV1)
};
ZUVO_CODEC(EventV1);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::event_v1
