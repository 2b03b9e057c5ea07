#pragma once

#include "generated/zuvo/pallets/balances/txs.h"
#include "generated/zuvo/pallets/nfts/txs.h"
#include "generated/zuvo/pallets/security_budget/txs.h"
#include "generated/zuvo/pallets/staking/txs.h"

namespace zuvo::generated::zuvo {

/// The call builders of the pallets whose calls the wallet sends.
struct Extrinsics {
    pallets::balances::Txs balances;
    pallets::staking::Txs staking;
    pallets::nfts::Txs nfts;
    pallets::security_budget::Txs securityBudget;
};

} // namespace zuvo::generated::zuvo
