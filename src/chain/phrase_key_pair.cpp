/*
 * Derives an account key pair from a recovery phrase, trimming it through a view so that no second
 * copy of the characters is made, and overwrites the caller's string on leaving.
 */
#include "chain/phrase_key_pair.h"

#include "platform/crypto/crypto.h"

namespace zuvo::chain {

std::string_view trimmedAscii(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void wipeText(std::string& text) noexcept {
    platform::crypto::wipe({reinterpret_cast<uint8_t*>(text.data()), text.size()});
}

platform::keys::AccountKeyPair keyPairOfPhrase(std::string& phrase) {
    // Destroyed after the return value is built, and also on a throw.
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeText(text); }
    } wipe{phrase};
    return platform::keys::AccountKeyPair::fromPhrase(trimmedAscii(phrase));
}

} // namespace zuvo::chain
