/*
 * Defines the enum codec for pool actions, which the Amm pallet's event nests.
 */
#include "generated/zuvo/types/zuvo_nelk_amm/v1/event_v1/event_v1.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::event_v1 {

ZUVO_DEFINE_ENUM_CODEC(EventV1);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::event_v1
