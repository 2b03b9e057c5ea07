#pragma once

#include "generated/zuvo/types/tuples/tuple2.h"

/// The second copy of the pair type; it serves the (Public, u64) entries of the Grandpa
/// authority set and shares the one template.
namespace zuvo::generated::types::tuples_1 {

template <class A, class B>
using Tuple2 = tuples::Tuple2<A, B>;

template <class A, class B>
inline constexpr engine::Codec<Tuple2<A, B>> Tuple2Codec{};

} // namespace zuvo::generated::types::tuples_1
