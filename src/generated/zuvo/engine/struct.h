#pragma once

#include "generated/zuvo/engine/hooks.h"

#include <boost/describe/class.hpp>

/// Inside a struct: value equality and the codec hooks, plus `toJson()` (the value tree),
/// `toJsonText()` (compact text, written without a tree) and `hashCode()`.
///
///     struct Weight {
///         Compact refTime;
///         Compact proofSize;
///         ZUVO_STRUCT(Weight)
///     };
///     ZUVO_FIELDS(Weight, refTime, proofSize);
///     ZUVO_CODEC(Weight);
#define ZUVO_STRUCT(Name)                                                                                            \
    bool operator==(const Name&) const = default;                                                                    \
    ZUVO_DETAIL_CODEC_HOOKS(Name)                                                                                    \
    ::zuvo::platform::json::Value toJson() const { return ::zuvo::generated::engine::hookedJsonTree(*this); }        \
    std::string toJsonText() const { return ::zuvo::generated::engine::hookedJsonText(*this); }                      \
    std::size_t hashCode() const { return zuvoHashCode(::zuvo::generated::engine::Tag<Name>{}, *this); }

/// After a struct or variant: its fields in wire order, which is also the order of its JSON
/// keys. Every data member must be listed (checked where the codec is defined).
#define ZUVO_FIELDS(Name, ...) BOOST_DESCRIBE_STRUCT(Name, (), (__VA_ARGS__)) static_assert(true)
