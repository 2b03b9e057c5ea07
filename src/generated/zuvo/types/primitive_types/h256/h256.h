#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::primitive_types::h256 {

/// A 32-byte hash.
using H256 = engine::FixedBytes<32>;
ZUVO_CODEC(H256);

} // namespace zuvo::generated::types::primitive_types::h256
