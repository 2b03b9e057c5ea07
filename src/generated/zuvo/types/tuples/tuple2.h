#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::tuples {

/// The pair (A, B): A then B on the wire; JSON [A's form, B's form].
template <class A, class B>
struct Tuple2 {
    static constexpr bool isTuple2 = true;

    A value0;
    B value1;

    bool operator==(const Tuple2&) const = default;
};

/// Built from the codecs of A and B.
template <class A, class B>
inline constexpr engine::Codec<Tuple2<A, B>> Tuple2Codec{};

} // namespace zuvo::generated::types::tuples
