#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zuvo::core {

/// A signed count of base units.
using Amount = boost::multiprecision::cpp_int;

/// 10^18 base units per coin.
const Amount& kZuvoUnit();

/// Decimal text (optional leading "-", ASCII digits, at most one ".") to base units. Fraction
/// digits beyond the 18th are cut, never rounded. Anything else gives none; never fails.
std::optional<Amount> parseZuvoToUnits(std::string_view text);

/// Whether `amount` is one the chain can carry: from 0 to 2^128 − 1 base units (its balances are
/// unsigned 128-bit). A larger amount parses, but no call can hold it.
bool fitsChainBalance(const Amount& amount);

/// Base units as the shortest decimal text: no trailing fraction zeros, no trailing ".", no
/// "+" and no grouping. None gives "0".
std::string formatZuvo(const std::optional<Amount>& amount);

} // namespace zuvo::core
