#pragma once

#include "platform/json/json.h"

#include <string>

namespace zuvo::core {

/// A stored account: its id (decimal milliseconds since the epoch at its creation), the name
/// the user gave it and its SS58 address (prefix 42).
struct WalletAccount {
    std::string id;
    std::string name;
    std::string address;

    /// {"id", "name", "address"} in this order.
    platform::json::Value toJson() const;
    /// From an object whose "id", "name" and "address" are texts; anything else is a FormatError.
    static WalletAccount fromJson(const platform::json::Value& value);

    bool operator==(const WalletAccount&) const = default;
};

} // namespace zuvo::core
