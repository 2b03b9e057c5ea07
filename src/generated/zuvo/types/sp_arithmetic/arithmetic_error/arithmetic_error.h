/*
 * Lists arithmetic failures as a payload-free enum numbered by position: underflow 0, overflow 1,
 * divisionByZero 2.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_arithmetic::arithmetic_error {

ZUVO_C_LIKE_ENUM(ArithmeticError, underflow, overflow, divisionByZero);
ZUVO_CODEC(ArithmeticError);

} // namespace zuvo::generated::types::sp_arithmetic::arithmetic_error
