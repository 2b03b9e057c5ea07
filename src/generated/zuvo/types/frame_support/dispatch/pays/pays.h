/*
 * Declares Pays with yes before no, the order of Substrate's enum.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::frame_support::dispatch::pays {

ZUVO_C_LIKE_ENUM(Pays, yes, no);
ZUVO_CODEC(Pays);

} // namespace zuvo::generated::types::frame_support::dispatch::pays
