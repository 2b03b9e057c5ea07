#pragma once

#include "core/main/amounts.h"

/// The chain utilities' names for the amount parser and formatter; the same implementation.
namespace zuvo::core::zuvo_chain {

using core::Amount;
using core::kZuvoUnit;
using core::parseZuvoToUnits;

/// As core::formatZuvo; here the amount is always present.
inline std::string formatZuvo(const Amount& amount) {
    return core::formatZuvo(amount);
}

} // namespace zuvo::core::zuvo_chain
