#pragma once

#include "platform/crypto/crypto.h"

#include <string>
#include <string_view>

namespace zuvo::core {

/// Standard alphabet, padded.
std::string base64Encode(platform::crypto::ByteView bytes);
/// Standard alphabet; a character outside it is a FormatError.
platform::crypto::Bytes base64Decode(std::string_view text);

} // namespace zuvo::core
