#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_nelk_custody_governance::custody_category {

/// The custody fund a withdrawal request belongs to.
ZUVO_C_LIKE_ENUM(CustodyCategory, presale, ecosystem, liquidity);
ZUVO_CODEC(CustodyCategory);

} // namespace zuvo::generated::types::zuvo_nelk_custody_governance::custody_category
