#pragma once

// What a generated type's header needs: the value kinds, C-like enums, structs, data enums and
// the generic codec. See README.md in this folder.

#include "generated/zuvo/engine/c_like_enum.h"
#include "generated/zuvo/engine/codec.h"
#include "generated/zuvo/engine/enum.h"
#include "generated/zuvo/engine/errors.h"
#include "generated/zuvo/engine/names.h"
#include "generated/zuvo/engine/struct.h"
#include "generated/zuvo/engine/values.h"
