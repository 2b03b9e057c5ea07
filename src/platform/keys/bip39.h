#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// BIP39 recovery phrases with the standard English word list.
namespace zuvo::platform::keys::bip39 {

/// A new 12-word phrase from 16 fresh random bytes.
std::string generatePhrase();

/// A phrase from entropy of 16, 20, 24, 28 or 32 bytes (ArgumentError otherwise).
std::string entropyToPhrase(const std::vector<uint8_t>& entropy);

/// Whether the text is a valid phrase: 12, 15, 18, 21 or 24 words separated by single spaces,
/// every word in the list, checksum right. The caller trims surrounding white space.
bool isValidPhrase(std::string_view phrase);

/// The entropy a valid phrase encodes; an invalid phrase is an ArgumentError (whose text never
/// contains the phrase).
std::vector<uint8_t> phraseToEntropy(std::string_view phrase);

/// The 2048 words in order.
const std::vector<std::string>& englishWordList();

} // namespace zuvo::platform::keys::bip39
