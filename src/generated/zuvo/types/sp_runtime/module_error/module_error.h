#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_runtime::module_error {

/// The failure of a pallet: its index and four error bytes, the first of which indexes the
/// pallet's error enum.
struct ModuleError {
    uint8_t index;
    engine::FixedBytes<4> error;
    ZUVO_STRUCT(ModuleError)
};
ZUVO_FIELDS(ModuleError, index, error);
ZUVO_CODEC(ModuleError);

} // namespace zuvo::generated::types::sp_runtime::module_error
