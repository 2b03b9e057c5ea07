/*
 * Declares the three dispatch classes in the order of Substrate's DispatchClass, which the SCALE
 * index follows.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::frame_support::dispatch::dispatch_class {

ZUVO_C_LIKE_ENUM(DispatchClass, normal, operational, mandatory);
ZUVO_CODEC(DispatchClass);

} // namespace zuvo::generated::types::frame_support::dispatch::dispatch_class
