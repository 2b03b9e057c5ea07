#pragma once

#include "generated/zuvo/engine/values.h"

#include <cstddef>
#include <string>

/// Declares the codec hooks of a struct or data enum as hidden friends; ZUVO_DEFINE_CODEC
/// (generated/zuvo/engine/define.h) defines them in the type's source file.
namespace zuvo::generated::engine {

/// The JSON value tree of a struct or data enum, built from its JSON hook.
template <class T>
::zuvo::platform::json::Value hookedJsonTree(const T& value) {
    ::zuvo::platform::json::TreeBuilder tree;
    zuvoWriteJson(Tag<T>{}, value, tree);
    return tree.take();
}

/// The compact JSON text of a struct or data enum, written straight from its JSON hook.
template <class T>
std::string hookedJsonText(const T& value) {
    std::string text;
    text.reserve(::zuvo::platform::json::TextWriter::kTypicalText);
    ::zuvo::platform::json::TextWriter writer(text);
    zuvoWriteJson(Tag<T>{}, value, writer);
    return text;
}

} // namespace zuvo::generated::engine

#define ZUVO_DETAIL_CODEC_HOOKS(Name)                                                                                \
    friend Name zuvoDecode(::zuvo::generated::engine::Tag<Name>, ::zuvo::platform::scale::ByteInput&);             \
    friend void zuvoEncodeTo(::zuvo::generated::engine::Tag<Name>, const Name&, ::zuvo::platform::scale::ByteOutput&); \
    friend std::size_t zuvoSizeHint(::zuvo::generated::engine::Tag<Name>, const Name&);                            \
    friend void zuvoWriteJson(::zuvo::generated::engine::Tag<Name>, const Name&, ::zuvo::platform::json::Sink&);   \
    friend std::size_t zuvoHashCode(::zuvo::generated::engine::Tag<Name>, const Name&);
