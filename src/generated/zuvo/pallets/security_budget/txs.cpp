/*
 * Builds the claim of one reward page from era, validator and page, in that order; era and page
 * share a type, so mixing them up still compiles.
 */
#include "generated/zuvo/pallets/security_budget/txs.h"

namespace zuvo::generated::pallets::security_budget {

namespace call = types::pallet_security_budget::pallet::call;
namespace runtime_call = types::zuvo_runtime::runtime_call;

Txs::RuntimeCall Txs::claimRewardPage(uint32_t era, engine::Bytes validator, uint32_t page) const {
    return runtime_call::SecurityBudget{call::ClaimRewardPage{era, std::move(validator), page}};
}

} // namespace zuvo::generated::pallets::security_budget
