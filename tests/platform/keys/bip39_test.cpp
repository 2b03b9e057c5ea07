/*
 * Checks the conversion between entropy and mnemonic phrases in both directions, starting from a
 * hash of the word list that both directions index into. Known phrases fix the bit layout, and
 * malformed ones must fail in the predicate and in the converter alike. Further tests keep phrase
 * words out of error texts, check freshly generated phrases and refuse entropy of unsupported
 * sizes.
 */
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/bip39.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace zuvo::platform;
using namespace zuvo::platform::keys;

namespace {

// Stands for sixteen zero bytes. The first eleven words are index 0; the last one holds seven zero
// entropy bits and the four checksum bits 0011, which makes index 3, "about".
const std::string _validPhrase = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

} // namespace

TEST(Bip39, EmbeddedWordListIsTheStandardEnglishList) {
    std::string text;
    // The newline after the last word is part of the hashed text too. One hash thus covers
    // spelling, order and count, and a change in any of them would alter what existing phrases
    // decode to.
    for (const auto& word : bip39::englishWordList()) text += word + "\n";
    EXPECT_EQ(hex::encodeBare(crypto::sha256(crypto::bytesOf(text))),
              "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

// The shared vectors cover 12 and 24 words; these pin the bit layout of the other lengths.
TEST(Bip39, EveryEntropyLength) {
    // Each word carries 11 bits, and the checksum adds one bit per 32 bits of entropy. Twenty
    // bytes give 160 + 5 = 165 bits, or 15 words; twenty-eight bytes give 224 + 7 = 231 bits, or
    // 21 words.
    const struct {
        const char* entropy;
        const char* phrase;
    } cases[] = {
        {"00000000000000000000000000000000", "abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                             "abandon abandon about"},
        {"000102030405060708090a0b0c0d0e0f10111213",
         "abandon amount liar amount expire adjust cage candy arch gather drum bullet absurd math exhibit"},
        {"ffffffffffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrist"},
        {"000000000000000000000000000000000000000000000000",
         "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
         "abandon abandon abandon abandon agent"},
        {"80808080808080808080808080808080808080808080808080808080",
         "letter advice cage absurd amount doctor acoustic avoid letter advice cage absurd amount doctor acoustic "
         "avoid letter advice cage absurd apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entropy);
        const auto entropy = hex::decode(c.entropy);
        EXPECT_EQ(bip39::entropyToPhrase(entropy), c.phrase);
        EXPECT_TRUE(bip39::isValidPhrase(c.phrase));
        // Decoding must return the entropy alone, with the checksum bits stripped, so the result
        // has the input's exact length.
        EXPECT_EQ(bip39::phraseToEntropy(c.phrase), entropy);
    }
}

TEST(Bip39, InvalidPhrases) {
    // Thirty-two zero bytes: the last word holds three entropy bits and all eight checksum bits.
    // "art" has index 102 and "artefact" 103, so the two differ only in the lowest checksum bit.
    std::string valid24;
    for (int i = 0; i < 23; ++i) valid24 += "abandon ";
    valid24 += "art";
    // Stops the test if the base phrase is wrong, since the 24-word cases built on it would then
    // fail for another reason than the one they are meant to show.
    ASSERT_TRUE(bip39::isValidPhrase(valid24));
    std::string lastBitWrong24;
    for (int i = 0; i < 23; ++i) lastBitWrong24 += "abandon ";
    lastBitWrong24 += "artefact";
    const std::string cases[] = {
        "",
        // wrong checksum word
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",
        // only the checksum's last bit is wrong ("able" is "about" with its lowest bit flipped)
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon able",
        lastBitWrong24,
        // two spaces, leading or trailing space, a capital, a word outside the list
        "abandon abandon abandon abandon abandon  abandon abandon abandon abandon abandon abandon about",
        " abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about ",
        "Abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon aboutt",
        "abandon\tabandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        // counts other than 12, 15, 18, 21 and 24 (nine words with a right checksum included)
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about",
        valid24 + " abandon",
    };
    for (const auto& phrase : cases) {
        SCOPED_TRACE(phrase);
        // The predicate and the converter must agree, so a caller may use either one as the check.
        EXPECT_FALSE(bip39::isValidPhrase(phrase));
        EXPECT_THROW(bip39::phraseToEntropy(phrase), errors::ArgumentError);
    }
    // A control: a checker that refused everything would pass the loop above.
    EXPECT_TRUE(bip39::isValidPhrase(_validPhrase));
}

TEST(Bip39, ErrorTextNeverQuotesThePhrase) {
    const std::string phrases[] = {
        "legal winner thank year wave sausage worth useful legal winner thank thank",  // checksum
        "legal winner thank year wave sausage worth useful legal winner thank yellowx", // unknown word
        "legal winner thank year wave sausage worth useful legal winner",              // count
    };
    for (const auto& phrase : phrases) {
        try {
            bip39::phraseToEntropy(phrase);
            // ADD_FAILURE records the failure and lets the loop go on to the other phrases, where
            // FAIL would leave the test.
            ADD_FAILURE() << "accepted an invalid phrase";
        } catch (const errors::ArgumentError& e) {
            std::istringstream words(phrase);
            for (std::string word; words >> word;) {
                // This is a substring search, so the fixed wording of the message must not contain
                // a word such as "year" or "thank" either.
                EXPECT_EQ(e.text().find(word), std::string::npos) << e.text();
            }
        }
    }
}

TEST(Bip39, GeneratedPhrasesAreValidTwelveWordPhrases) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string phrase = bip39::generatePhrase();
        EXPECT_TRUE(bip39::isValidPhrase(phrase));
        // Validity alone would also admit 15 to 24 words; eleven single spaces pin the count to
        // twelve.
        EXPECT_EQ(std::count(phrase.begin(), phrase.end(), ' '), 11);
        seen.insert(phrase);
    }
    // Twelve words hold 128 bits of entropy, so a repeat among twenty draws points to a generator
    // that isn't random, not to chance.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(Bip39, EntropyOfAnUnsupportedLength) {
    // 15 and 17 lie on either side of the smallest size, 16. 36 is a multiple of four like the
    // supported sizes, but lies above the largest, 32, and would need 27 words.
    for (size_t size : {0u, 15u, 17u, 36u}) {
        EXPECT_THROW(bip39::entropyToPhrase(std::vector<uint8_t>(size, 1)), errors::ArgumentError) << size;
    }
}
