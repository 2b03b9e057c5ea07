#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::asset {

/// The native currency.
ZUVO_UNIT_VARIANT(Native, 0);

/// A registered asset by its number; JSON the bare number.
struct Registered {
    uint32_t value0;
    ZUVO_VARIANT(Registered, 1)
};
ZUVO_FIELDS(Registered, value0);

/// An asset of a pool. 1 or 5 bytes.
struct Asset : engine::Enum<Asset, Native, Registered> {
    ZUVO_ENUM(Asset)
};
ZUVO_CODEC(Asset);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::asset
