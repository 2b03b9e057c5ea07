/*
 * Defines the enum codec for pool assets, native or registered by number.
 */
#include "generated/zuvo/types/zuvo_nelk_amm/v1/asset/asset.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_nelk_amm::v1::asset {

ZUVO_DEFINE_ENUM_CODEC(Asset);

} // namespace zuvo::generated::types::zuvo_nelk_amm::v1::asset
