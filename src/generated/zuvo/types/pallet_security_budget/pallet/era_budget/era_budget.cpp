/*
 * Provides the codec of the era budget record, using the struct form since it has no alternatives.
 */
#include "generated/zuvo/types/pallet_security_budget/pallet/era_budget/era_budget.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::era_budget {

ZUVO_DEFINE_CODEC(EraBudget);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::era_budget
