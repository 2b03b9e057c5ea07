#pragma once

#include "generated/zuvo/pallets/nfts/queries.h"
#include "generated/zuvo/pallets/security_budget/queries.h"
#include "generated/zuvo/pallets/session/queries.h"
#include "generated/zuvo/pallets/staking/queries.h"
#include "generated/zuvo/pallets/system/queries.h"

namespace zuvo::generated::zuvo {

/// The storage getters of the pallets the wallet reads, all over one state view.
struct Queries {
    pallets::system::Queries system;
    pallets::staking::Queries staking;
    pallets::session::Queries session;
    pallets::nfts::Queries nfts;
    pallets::security_budget::Queries securityBudget;
};

} // namespace zuvo::generated::zuvo
