/*
 * Lists the subject areas a prediction can be filed under. Position is the encoded byte, from
 * enterprise at 0 to other at 12, so new entries belong where the runtime has them.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::prediction_domain {

/// The domain of a submitted prediction.
ZUVO_C_LIKE_ENUM(PredictionDomain, enterprise, finance, risk, market, supplyChain, mediaEntertainment, gamingVirtualEconomy,
                 aiBenchmark, weatherClimate, communitySocial, sportsEventsPermitted, zuvoEcosystem, other);
ZUVO_CODEC(PredictionDomain);

} // namespace zuvo::generated::types::pallet_ai_predictions::prediction_domain
