#pragma once

#include "generated/zuvo/engine/engine.h"

// The namespace takes a trailing underscore: `public` is a C++ keyword.
namespace zuvo::generated::types::sp_consensus_grandpa::app::public_ {

/// The 32-byte key of a Grandpa authority.
using Public = engine::FixedBytes<32>;
ZUVO_CODEC(Public);

} // namespace zuvo::generated::types::sp_consensus_grandpa::app::public_
