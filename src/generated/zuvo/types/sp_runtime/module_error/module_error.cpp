/*
 * Defines the codec for a pallet failure, five bytes of fixed size.
 */
#include "generated/zuvo/types/sp_runtime/module_error/module_error.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::sp_runtime::module_error {

ZUVO_DEFINE_CODEC(ModuleError);

} // namespace zuvo::generated::types::sp_runtime::module_error
