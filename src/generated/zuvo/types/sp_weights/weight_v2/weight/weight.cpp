/*
 * Defines the codec for a weight, whose two compact parts vary in length.
 */
#include "generated/zuvo/types/sp_weights/weight_v2/weight/weight.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_weights::weight_v2::weight {

ZUVO_DEFINE_CODEC(Weight);

} // namespace zuvo::generated::types::sp_weights::weight_v2::weight
