/*
 * Models a failed dispatch as an enum whose index byte says what kind of failure it is. Most
 * alternatives end there; five wrap a more detailed error that follows the index. `DispatchResult`
 * then puts the whole enum on the error side of a unit result, which is the form events use.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_arithmetic/arithmetic_error/arithmetic_error.h"
#include "generated/zuvo/types/sp_runtime/module_error/module_error.h"
#include "generated/zuvo/types/sp_runtime/proving_trie/trie_error/trie_error.h"
#include "generated/zuvo/types/sp_runtime/token_error/token_error.h"
#include "generated/zuvo/types/sp_runtime/transactional_error/transactional_error.h"

namespace zuvo::generated::types::sp_runtime::dispatch_error {

ZUVO_UNIT_VARIANT(Other, 0);
ZUVO_UNIT_VARIANT(CannotLookup, 1);
ZUVO_UNIT_VARIANT(BadOrigin, 2);

// Followed by the pallet index and four error bytes: 3, 4, 1, 0, 0, 0 means error 1 of pallet 4.
struct Module {
    module_error::ModuleError value0;
    ZUVO_VARIANT(Module, 3)
};
ZUVO_FIELDS(Module, value0);

ZUVO_UNIT_VARIANT(ConsumerRemaining, 4);
ZUVO_UNIT_VARIANT(NoProviders, 5);
ZUVO_UNIT_VARIANT(TooManyConsumers, 6);

// A second byte names the token failure: 7, 2 is `belowMinimum`.
struct Token {
    token_error::TokenError value0;
    ZUVO_VARIANT(Token, 7)
};
ZUVO_FIELDS(Token, value0);

// Two bytes in total: 8, 1 reports an overflow.
struct Arithmetic {
    sp_arithmetic::arithmetic_error::ArithmeticError value0;
    ZUVO_VARIANT(Arithmetic, 8)
};
ZUVO_FIELDS(Arithmetic, value0);

// The second byte is 0 for `limitReached` or 1 for `noLayer`.
struct Transactional {
    transactional_error::TransactionalError value0;
    ZUVO_VARIANT(Transactional, 9)
};
ZUVO_FIELDS(Transactional, value0);

ZUVO_UNIT_VARIANT(Exhausted, 10);
ZUVO_UNIT_VARIANT(Corruption, 11);
ZUVO_UNIT_VARIANT(Unavailable, 12);
ZUVO_UNIT_VARIANT(RootNotAllowed, 13);

// The second byte is the position in `TrieError`: 14, 12 is `rootMismatch`.
struct Trie {
    proving_trie::trie_error::TrieError value0;
    ZUVO_VARIANT(Trie, 14)
};
ZUVO_FIELDS(Trie, value0);

/// Why a dispatch failed.
struct DispatchError
    : engine::Enum<DispatchError, Other, CannotLookup, BadOrigin, Module, ConsumerRemaining, NoProviders,
                   TooManyConsumers, Token, Arithmetic, Transactional, Exhausted, Corruption, Unavailable,
                   RootNotAllowed, Trie> {
    ZUVO_ENUM(DispatchError)
};
ZUVO_CODEC(DispatchError);

/// Result<(), DispatchError>: {"Ok": null} or {"Err": the error's JSON form}.
using DispatchResult = engine::UnitResult<DispatchError>;

} // namespace zuvo::generated::types::sp_runtime::dispatch_error
