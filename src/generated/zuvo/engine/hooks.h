#pragma once

#include "generated/zuvo/engine/values.h"

#include <cstddef>

/// Declares the codec hooks of a struct or data enum as hidden friends; ZUVO_DEFINE_CODEC
/// (generated/zuvo/engine/define.h) defines them in the type's source file.
#define ZUVO_DETAIL_CODEC_HOOKS(Name)                                                                                \
    friend Name zuvoDecode(::zuvo::generated::engine::Tag<Name>, ::zuvo::platform::scale::ByteInput&);             \
    friend void zuvoEncodeTo(::zuvo::generated::engine::Tag<Name>, const Name&, ::zuvo::platform::scale::ByteOutput&); \
    friend std::size_t zuvoSizeHint(::zuvo::generated::engine::Tag<Name>, const Name&);                            \
    friend ::zuvo::platform::json::Value zuvoToJson(::zuvo::generated::engine::Tag<Name>, const Name&);            \
    friend std::size_t zuvoHashCode(::zuvo::generated::engine::Tag<Name>, const Name&);
