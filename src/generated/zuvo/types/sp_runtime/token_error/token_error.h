/*
 * Lists token failures as a payload-free enum numbered by position, from fundsUnavailable 0 to
 * blocked 9.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_runtime::token_error {

ZUVO_C_LIKE_ENUM(TokenError, fundsUnavailable, onlyProvider, belowMinimum, cannotCreate, unknownAsset, frozen,
                 unsupported, cannotCreateHold, notExpendable, blocked);
ZUVO_CODEC(TokenError);

} // namespace zuvo::generated::types::sp_runtime::token_error
