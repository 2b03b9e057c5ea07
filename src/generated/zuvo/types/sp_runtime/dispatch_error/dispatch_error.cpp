/*
 * Defines the enum codec for dispatch errors, including the nested error types they carry.
 */
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_runtime::dispatch_error {

ZUVO_DEFINE_ENUM_CODEC(DispatchError);

} // namespace zuvo::generated::types::sp_runtime::dispatch_error
