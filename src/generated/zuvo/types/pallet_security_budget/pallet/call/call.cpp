/*
 * Provides the codec of the call union, in the enum form because Call holds alternatives, not
 * members.
 */
#include "generated/zuvo/types/pallet_security_budget/pallet/call/call.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::call {

ZUVO_DEFINE_ENUM_CODEC(Call);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::call
