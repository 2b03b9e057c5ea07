#pragma once

#include <optional>
#include <string>

namespace zuvo::core {

/// The trimmed text when it is a usable public account address: no white space inside, valid
/// SS58 with any network prefix, a matching checksum and a 32-byte public key. Otherwise none.
std::optional<std::string> validatedPublicAccountAddress(const std::optional<std::string>& text);

} // namespace zuvo::core
