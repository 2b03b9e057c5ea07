#pragma once

#include "platform/keys/account_key_pair.h"

#include <string>
#include <string_view>

namespace zuvo::chain {

/// The text without leading and trailing ASCII white space (" \t\n\r\f\v").
std::string_view trimmedAscii(std::string_view text);

/// Overwrites the text's characters with zeros (its length stays).
void wipeText(std::string& text) noexcept;

/// The key pair of a recovery phrase, trimmed as trimmedAscii does. The caller's copy of the
/// phrase is wiped once the pair exists (or could not be made), so no copy outlives this step.
platform::keys::AccountKeyPair keyPairOfPhrase(std::string& phrase);

} // namespace zuvo::chain
