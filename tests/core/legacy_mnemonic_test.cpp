/*
 * Checks the one-way migration of a phrase sealed under the PIN: the loader reads salt, blob and
 * nonce, decrypts, validates the phrase, derives its address and returns the phrase only if that
 * address is the active account's. Failures end in an empty result and a debug line, not an
 * exception. A table drives one fresh store per case, and the debug lines show at which step the
 * loader stopped. The sealed constants share one salt, nonce and PIN, so swapping a single record
 * isolates a single failure.
 */
#include "core/main/legacy_mnemonic.h"
#include "core_test_support.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zuvo::core;
using zuvo::testing::DebugLines;
using zuvo::testing::FakeSecureStore;
using zuvo::testing::kAddressA;
using zuvo::testing::kPhraseA;
using zuvo::testing::runTask;
using Kind = FakeSecureStore::Call::Kind;

namespace {

// Sealed apart from this code base with Python "cryptography" AES-GCM, no associated data:
// key = PBKDF2-HMAC-SHA256("1357", kSalt, 120,000 rounds, 32 bytes), nonce = kNonce.
constexpr const char* kSalt = "oKGio6SlpqeoqaqrrK2urw==";
// Decodes to the 12 bytes 10..1B. The blobs below depend on it together with kSalt, so changing
// either means sealing them all again.
constexpr const char* kNonce = "EBESExQVFhcYGRob";
// " " + phrase A + "\n"
constexpr const char* kBlobA =
    "KSW8uOYDCyyEgQbYb6Tos89Jfnmz3azubiOqurXL//JU6eeP0CKR2e6AMOPyF/jbjq7x/Moau3CWKu0MTafGFZYfFiX2kls63AvRTJ5k1dCaoqXQ"
    "Dok5VGfdfNyc/LI2";
// The 24-word phrase of another account in the shared key vectors.
constexpr const char* kBlobOther =
    "eSyvuPBXH2mEkwPbZuGposdLf3ip3a/+dS656LPSs+VO9fHG1SuCi+HBK+j4GPXbirrj+89W72mRLPlHAaHFE9MYFnDhiBo70haZTJ9+mqnfPIeJ"
    "reoRxxYWAaSfp2Jx2euOsi6noQ48A1XiuIu/pDM2iObdAsyJgdPVtDDPJmQ7zYI3eX1r6+bLC3L0fOQtniDBPQzkksCooZVEt1SCK8/8LWXWf8zj"
    "2k0UdFLEvDzl752C";
// Decrypts correctly under the same key, so this case gets past the tag check and fails only at
// phrase validation.
constexpr const char* kBlobNotAPhrase = "YSa1se0DESaFngPIifcSzQZpAgnZO6ErOeRj";  // "hello world"
// The tag is valid here too. The failure comes from turning the bytes into text, since FF and FE
// cannot occur in UTF-8.
constexpr const char* kBlobBadUtf8 = "9r35u+dGAqkZmg6TgT+yBtXSe+4Z4EI=";      // FF FE " feed"
// AES-GCM needs 16 bytes for the tag alone, so a 10-byte blob must be rejected before its length
// is used to split off the tag.
constexpr const char* kBlobShort = "AAECAwQFBgcICQ==";                      // 10 bytes, no room for a tag

} // namespace

// Each row changes one thing in an otherwise working set-up, so the last debug line names the step
// that stopped the load.
TEST(LegacyMnemonic, MigratesOnlyTheAccountsOwnPhraseAndNeverFails) {
    struct Case {
        const char* name;
        std::optional<std::string> pin;
        std::vector<std::pair<std::string, std::string>> records;
        bool storeFails;
        std::optional<std::string> expected;
        std::string lastLine;  // the last debug line starts with this ("" : no line at all)
    };
    const std::vector<std::pair<std::string, std::string>> legacy = {
        {"pin_salt", kSalt}, {"mnemonic_blob", kBlobA}, {"mnemonic_nonce", kNonce}};
    // Works on a copy, so the shared records stay intact for other rows. A key that is not in the
    // list changes nothing, and the row would then test the working set-up.
    const auto with = [&](const char* key, const char* value) {
        auto records = legacy;
        for (auto& r : records) {
            if (r.first == key) r.second = value;
        }
        return records;
    };
    // Leaves the record out altogether, which is not the same as storing an empty value.
    const auto without = [&](const char* key) {
        auto records = legacy;
        std::erase_if(records, [&](const auto& r) { return r.first == key; });
        return records;
    };
    // A missing salt is reported with the same line as a missing blob or nonce. Lines ending in ":
    // " are prefixes, because the text of the caught error follows them. The nonce "AAAA" is valid
    // base64 but decodes to only 3 bytes, so it fails on length, not on decoding.
    const std::vector<Case> cases = {
        {"device authentication, no PIN", std::nullopt, legacy, false, std::nullopt, ""},
        {"empty PIN", std::string(), legacy, false, std::nullopt, ""},
        {"the account's own phrase", "1357", legacy, false, kPhraseA,
         "SEND: legacy mnemonic MATCHES active account, migrating."},
        {"no blob", "1357", without("mnemonic_blob"), false, std::nullopt, "SEND: no legacy mnemonic blob/nonce found."},
        {"no nonce", "1357", without("mnemonic_nonce"), false, std::nullopt,
         "SEND: no legacy mnemonic blob/nonce found."},
        {"no salt", "1357", without("pin_salt"), false, std::nullopt, "SEND: no legacy mnemonic blob/nonce found."},
        {"wrong PIN", "1358", legacy, false, std::nullopt, "SEND: legacy mnemonic decrypt/match failed: "},
        {"another account's phrase", "1357", with("mnemonic_blob", kBlobOther), false, std::nullopt,
         "SEND: legacy mnemonic address does not match active account."},
        {"not a phrase", "1357", with("mnemonic_blob", kBlobNotAPhrase), false, std::nullopt,
         "SEND: legacy mnemonic failed BIP39 validation."},
        {"invalid UTF-8", "1357", with("mnemonic_blob", kBlobBadUtf8), false, std::nullopt,
         "SEND: legacy mnemonic decrypt/match failed: "},
        {"blob shorter than a tag", "1357", with("mnemonic_blob", kBlobShort), false, std::nullopt,
         "SEND: legacy mnemonic decrypt/match failed: "},
        {"salt not base64", "1357", with("pin_salt", "***"), false, std::nullopt,
         "SEND: legacy mnemonic decrypt/match failed: "},
        {"nonce of the wrong length", "1357", with("mnemonic_nonce", "AAAA"), false, std::nullopt,
         "SEND: legacy mnemonic decrypt/match failed: "},
        {"store failure", "1357", legacy, true, std::nullopt, "SEND: legacy mnemonic decrypt/match failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecureStore store;
        for (const auto& [key, value] : c.records) store.put(key, value);
        // Set only after the records are in place, since the failure is meant for the loader and
        // not for the set-up.
        if (c.storeFails) store.failEverything();
        // Taken before the load, to show afterwards that no legacy record was removed or added.
        const auto before = store.keys();
        // Made anew for each case and before the load, so it holds only the lines of this run.
        DebugLines debug;

        std::optional<std::string> result;
        // The assignment sits inside the macro so that the result can be compared below. If the
        // call threw, the result would stay empty and the exception would still be reported.
        EXPECT_NO_THROW(result = runTask(_tryLoadLegacyMnemonicForAccount(store, kAddressA, c.pin)));
        EXPECT_EQ(result, c.expected);

        if (c.lastLine.empty()) {
            EXPECT_TRUE(debug.lines().empty());
            // The records put in during set-up are not counted as calls, so an empty log means the
            // loader itself touched nothing.
            EXPECT_TRUE(store.calls().empty());  // returns before reading anything
        } else {
            // An assertion, not an expectation, because back() on an empty list is undefined
            // behaviour.
            ASSERT_FALSE(debug.lines().empty());
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the whole line is printed on failure.
            EXPECT_EQ(debug.lines().back().rfind(c.lastLine, 0), 0u) << debug.lines().back();
        }
        // The legacy records are only read, and no line shows the PIN or the phrase.
        for (const auto& call : store.calls()) EXPECT_EQ(call.kind, Kind::Read) << call.key;
        EXPECT_EQ(store.keys(), before);
        for (const auto& line : debug.lines()) {
            // Checked in every case, including those where the error text becomes part of the
            // line, which is where a PIN or decrypted text could slip in.
            EXPECT_EQ(line.find("1357"), std::string::npos) << line;
            EXPECT_EQ(line.find("feed message"), std::string::npos) << line;
            EXPECT_EQ(line.find("hello world"), std::string::npos) << line;
        }
    }
}

// Uses the mismatch case, where the logged address is that of the stored phrase and not of the
// active account. The second line is the mismatch message that the table above checks.
TEST(LegacyMnemonic, LogsTheDerivedAddressBeforeComparingIt) {
    FakeSecureStore store{{"pin_salt", kSalt}, {"mnemonic_blob", kBlobOther}, {"mnemonic_nonce", kNonce}};
    DebugLines debug;
    EXPECT_EQ(runTask(_tryLoadLegacyMnemonicForAccount(store, kAddressA, std::string("1357"))), std::nullopt);
    // Exactly two lines, and the count is asserted first so that the index below is valid.
    ASSERT_EQ(debug.lines().size(), 2u);
    EXPECT_EQ(debug.lines()[0], "SEND: legacy mnemonic address: 5GzvxAVgPgJ5zNt9u4BgidF4a12DBw7ieZYumjVFs8Xf1MA7");
}
