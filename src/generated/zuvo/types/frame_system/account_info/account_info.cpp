/*
 * Defines the AccountInfo codec in one source file, to go with the header's ZUVO_CODEC line.
 */
#include "generated/zuvo/types/frame_system/account_info/account_info.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::frame_system::account_info {

ZUVO_DEFINE_CODEC(AccountInfo);

} // namespace zuvo::generated::types::frame_system::account_info
