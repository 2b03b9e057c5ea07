#pragma once

#include <string_view>

namespace zuvo::platform::keys::bip39 {

/// The committed English word list file as embedded at build time: 2048 lines, each ending in "\n".
std::string_view englishWordsText();

} // namespace zuvo::platform::keys::bip39
