/*
 * Defines the enum codec for the address forms, whose payloads range from compact integers to byte
 * strings.
 */
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_runtime::multiaddress::multi_address {

ZUVO_DEFINE_ENUM_CODEC(MultiAddress);

} // namespace zuvo::generated::types::sp_runtime::multiaddress::multi_address
