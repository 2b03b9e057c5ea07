/*
 * Converts between entropy and recovery phrases. Entropy followed by the first bits of its SHA-256
 * hash is cut into 11-bit groups, and each group is the index of a word. Decoding packs the
 * indexes back into bits and recomputes the hash bits to check them. Both directions share the
 * word list, which is split and checked on first use, and wipe their packed buffers, since these
 * hold the secret.
 */
#include "platform/keys/bip39.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/keys/english_words.h"

#include <algorithm>
#include <array>

namespace zuvo::platform::keys::bip39 {

namespace {

constexpr size_t _wordCount = 2048;
// 2048 is 2 to the power of 11, so an 11-bit index reaches every word and can't run past the list.
constexpr size_t _bitsPerWord = 11;
constexpr size_t _maxWords = 24;
// The longest English word has 8 letters.
constexpr size_t _maxPhraseLength = _maxWords * 9;

// Checks the count and the order because _decode finds words by binary search and uses their
// positions as data: a missing or misplaced word would change the meaning of phrases.
std::vector<std::string> _splitWordList() {
    std::vector<std::string> words;
    words.reserve(_wordCount);
    const std::string_view text = englishWordsText();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Accepts a last line without a line break; a closing line break adds no empty word, as
        // the loop ends there.
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (words.size() != _wordCount || !std::is_sorted(words.begin(), words.end())) {
        throw errors::StateError("The embedded BIP39 word list is damaged");
    }
    return words;
}

/// The bit at `index` of a byte run, most significant bit first.
bool _bit(std::span<const uint8_t> bytes, size_t index) {
    // Index 10, for example, is in byte 1, shifted right by 5.
    return ((bytes[index / 8] >> (7 - index % 8)) & 1) != 0;
}

/// Why a phrase is not valid, or nullptr when it is; fills `entropy` for a valid phrase.
/// The reasons never quote the phrase.
const char* _decode(std::string_view phrase, std::vector<uint8_t>& entropy) {
    const auto& words = englishWordList();
    std::array<uint16_t, _maxWords> indexes{};
    size_t count = 0;
    size_t start = 0;
    while (true) {
        size_t end = phrase.find(' ', start);
        if (end == std::string_view::npos) end = phrase.size();
        const std::string_view word = phrase.substr(start, end - start);
        // An empty word comes from an empty phrase, a leading or trailing space, or two spaces in
        // a row.
        if (word.empty()) return "the words must be separated by single spaces";
        // Tested before the store below, so a 25th word can't write past the end of the array.
        if (count == _maxWords) return "it must have 12, 15, 18, 21 or 24 words";
        // Finds the first list word not less than the given one, so equality still has to be
        // tested. Upper-case letters find no match.
        const auto it = std::lower_bound(words.begin(), words.end(), word,
                                         [](const std::string& a, std::string_view b) { return a < b; });
        if (it == words.end() || *it != word) return "a word is not in the English word list";
        indexes[count++] = static_cast<uint16_t>(it - words.begin());
        if (end == phrase.size()) break;
        start = end + 1;
    }
    if (count % 3 != 0 || count < 12) return "it must have 12, 15, 18, 21 or 24 words";

    // One bit in 33 is checksum: 12 words give 132 bits, of which 4 are checksum and 128 are 16
    // bytes of entropy. 24 words give 264 bits, 8 and 32 bytes, which just fills the 33-byte
    // buffer.
    const size_t totalBits = count * _bitsPerWord;
    const size_t checksumBits = totalBits / 33;
    const size_t entropyBytes = (totalBits - checksumBits) / 8;
    std::array<uint8_t, 33> packed{};
    // Writes each index with its highest bit first, so word 1 starts at bit 11, which is mask 0x10
    // of byte 1.
    for (size_t i = 0; i < totalBits; ++i) {
        if (((indexes[i / _bitsPerWord] >> (_bitsPerWord - 1 - i % _bitsPerWord)) & 1) != 0) {
            packed[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
    }
    // The indexes spell out the phrase, so they are as secret as the entropy.
    crypto::wipe({reinterpret_cast<uint8_t*>(indexes.data()), sizeof(indexes)});

    auto hash = crypto::sha256(std::span<const uint8_t>(packed.data(), entropyBytes));
    bool checksumRight = true;
    for (size_t i = 0; i < checksumBits; ++i) {
        // The checksum bits follow the entropy directly in the packed run and must equal the first
        // bits of the hash.
        checksumRight = checksumRight && _bit(hash, i) == _bit(packed, entropyBytes * 8 + i);
    }
    crypto::wipe(hash);
    if (checksumRight) entropy.assign(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(entropyBytes));
    crypto::wipe(packed);
    return checksumRight ? nullptr : "the checksum does not match";
}

} // namespace

const std::vector<std::string>& englishWordList() {
    // Built once, on the first call, even with several threads. If the list check throws, the next
    // call tries again.
    static const std::vector<std::string> words = _splitWordList();
    return words;
}

std::string generatePhrase() {
    std::vector<uint8_t> entropy = crypto::randomBytes(16);
    std::string phrase = entropyToPhrase(entropy);
    crypto::wipe(entropy);
    return phrase;
}

std::string entropyToPhrase(const std::vector<uint8_t>& entropy) {
    const size_t size = entropy.size();
    // These limits also keep the copy and the checksum byte within the 33-byte buffer.
    if (size < 16 || size > 32 || size % 4 != 0) {
        throw errors::ArgumentError("BIP39 entropy must be 16, 20, 24, 28 or 32 bytes");
    }
    const auto& words = englishWordList();
    const size_t checksumBits = size / 4;
    std::array<uint8_t, 33> packed{};
    std::copy(entropy.begin(), entropy.end(), packed.begin());
    auto hash = crypto::sha256(entropy);
    // The checksum is 4 to 8 bits long, so one hash byte covers it; with fewer than 8 bits, the
    // loop below stops before the unused low ones.
    packed[size] = hash[0];
    crypto::wipe(hash);

    // For 16 bytes, 128 + 4 = 132 bits make 12 words.
    const size_t wordCount = (size * 8 + checksumBits) / _bitsPerWord;
    std::string phrase;
    phrase.reserve(_maxPhraseLength);  // no reallocation leaves copies behind
    for (size_t w = 0; w < wordCount; ++w) {
        size_t index = 0;
        for (size_t b = 0; b < _bitsPerWord; ++b) index = (index << 1) | (_bit(packed, w * _bitsPerWord + b) ? 1 : 0);
        if (w > 0) phrase.push_back(' ');
        phrase += words[index];
    }
    crypto::wipe(packed);
    return phrase;
}

bool isValidPhrase(std::string_view phrase) {
    std::vector<uint8_t> entropy;
    const bool valid = _decode(phrase, entropy) == nullptr;
    crypto::wipe(entropy);
    return valid;
}

std::vector<uint8_t> phraseToEntropy(std::string_view phrase) {
    std::vector<uint8_t> entropy;
    // Room for the longest entropy, so that filling it in _decode needs no larger block.
    entropy.reserve(32);
    if (const char* reason = _decode(phrase, entropy)) {
        throw errors::ArgumentError(std::string("Invalid BIP39 phrase: ") + reason);
    }
    return entropy;
}

} // namespace zuvo::platform::keys::bip39
