/*
 * Defines the enum codec for custody events, covering recorded approvals and executed withdrawals
 * from a fund.
 */
#include "generated/zuvo/types/zuvo_nelk_custody_governance/active/pallet/event/event.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_nelk_custody_governance::active::pallet::event {

ZUVO_DEFINE_ENUM_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_nelk_custody_governance::active::pallet::event
