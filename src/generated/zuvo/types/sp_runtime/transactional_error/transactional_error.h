/*
 * Lists the two transactional-layer failures as a payload-free enum: limitReached 0, noLayer 1.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_runtime::transactional_error {

ZUVO_C_LIKE_ENUM(TransactionalError, limitReached, noLayer);
ZUVO_CODEC(TransactionalError);

} // namespace zuvo::generated::types::sp_runtime::transactional_error
