/*
 * Offers five forms of address under one enum, told apart by the leading index byte.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_runtime::multiaddress::multi_address {

/// A 32-byte account id; the only form the wallet builds.
struct Id {
    engine::FixedBytes<32> value0;
    ZUVO_VARIANT(Id, 0)
};
ZUVO_FIELDS(Id, value0);

struct Index {
    // Compact, so its length varies: values below 64 fit in one byte.
    engine::Compact value0;
    ZUVO_VARIANT(Index, 1)
};
ZUVO_FIELDS(Index, value0);

struct Raw {
    // Free-length bytes, written after their compact length.
    engine::Bytes value0;
    ZUVO_VARIANT(Raw, 2)
};
ZUVO_FIELDS(Raw, value0);

// The payload has the same shape as `Id`, but index 3 makes it a different encoding.
struct Address32 {
    engine::FixedBytes<32> value0;
    ZUVO_VARIANT(Address32, 3)
};
ZUVO_FIELDS(Address32, value0);

struct Address20 {
    engine::FixedBytes<20> value0;
    ZUVO_VARIANT(Address20, 4)
};
ZUVO_FIELDS(Address20, value0);

/// The address argument of calls.
struct MultiAddress : engine::Enum<MultiAddress, Id, Index, Raw, Address32, Address20> {
    ZUVO_ENUM(MultiAddress)
};
ZUVO_CODEC(MultiAddress);

} // namespace zuvo::generated::types::sp_runtime::multiaddress::multi_address
