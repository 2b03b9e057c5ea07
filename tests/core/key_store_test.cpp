/*
 * Checks PIN hashing against values worked out elsewhere, then the key store built on it. The
 * verifierOf helper repeats the derivation, so a test can recompute what setupPin should have
 * stored. State lives in two places: the pin_salt and pin_verifier records, which outlast a
 * KeyStore, and the lock state inside each KeyStore, which starts locked. Tests therefore put a
 * second KeyStore on the same store to stand for a later run, and attach a signal spy after init
 * where init's own signal must not count.
 */
#include "core/main/base64.h"
#include "core/main/key_store.h"
#include "core/main/legacy_mnemonic.h"
#include "core/main/pin_crypto.h"
#include "platform/errors/errors.h"
#include "core_test_support.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zuvo::core;
using zuvo::testing::FakeSecureStore;
using zuvo::testing::runTask;
using Kind = FakeSecureStore::Call::Kind;

namespace {

// Computed apart from this code base with Python's hashlib and hmac:
//   key = hashlib.pbkdf2_hmac("sha256", pin.encode(), bytes(range(16)), 120000, 32)
//   base64.b64encode(hmac.new(key, b"ZUVO-PIN-VERIFY", hashlib.sha256).digest())
constexpr const char* kGoldenSalt = "AAECAwQFBgcICQoLDA0ODw==";  // bytes 0..15
constexpr const char* kGoldenVerifier2468 = "fVzG1ZFFz/lmftdGkZobAJaqBLZPIl9BxDLtLVjZxnU=";
constexpr const char* kGoldenVerifierEmpty = "Wdme/cPnQNRft+H5Qo9Lxwwp5JRPrPEUhmyNemQmIVg=";

// A legacy phrase record sealed apart from this code base with Python's "cryptography" package:
//   AESGCM(pbkdf2_hmac("sha256", b"1357", salt, 120000, 32)).encrypt(nonce, b" " + phraseA + b"\n", None)
// with the salt and nonce below (bytes A0..AF and 10..1B).
constexpr const char* kLegacySalt = "oKGio6SlpqeoqaqrrK2urw==";
// Decodes to 12 bytes, the usual AES-GCM nonce size. The blob below carries the 16-byte tag after
// the ciphertext, because AESGCM.encrypt appends it.
constexpr const char* kLegacyNonce = "EBESExQVFhcYGRob";
constexpr const char* kLegacyBlobA =
    "KSW8uOYDCyyEgQbYb6Tos89Jfnmz3azubiOqurXL//JU6eeP0CKR2e6AMOPyF/jbjq7x/Moau3CWKu0MTafGFZYfFiX2kls63AvRTJ5k1dCaoqXQ"
    "Dok5VGfdfNyc/LI2";

// Takes the salt in its stored base64 form, so both a constant and a value peeked from the store
// can be passed straight in.
std::string verifierOf(const std::string& pin, const std::string& saltBase64) {
    return PinCrypto::createPinVerifier(runTask(PinCrypto::deriveKeyFromPin(pin, base64Decode(saltBase64))));
}

} // namespace

TEST(PinCrypto, VerifierMatchesAnIndependentComputation) {
    EXPECT_EQ(verifierOf("2468", kGoldenSalt), kGoldenVerifier2468);
    // An empty PIN is derived like any other at this level. Refusing it is left to unlockWithPin,
    // which compares verifiers.
    EXPECT_EQ(verifierOf("", kGoldenSalt), kGoldenVerifierEmpty);
    // The same PIN with another salt gives another verifier of the same length.
    const std::string other = verifierOf("2468", "AAAAAAAAAAAAAAAAAAAAAA==");
    EXPECT_NE(other, kGoldenVerifier2468);
    // An HMAC-SHA256 is 32 bytes, and base64 turns that into 11 groups of 4 characters, so 44 with
    // one '=' of padding.
    EXPECT_EQ(other.size(), 44u);

    const PinKey key = runTask(PinCrypto::deriveKeyFromPin("2468", base64Decode(kGoldenSalt)));
    EXPECT_TRUE(PinCrypto::verifyPinWithStoredVerifier(key, kGoldenVerifier2468));
    EXPECT_FALSE(PinCrypto::verifyPinWithStoredVerifier(key, kGoldenVerifierEmpty));
    // Cutting to 43 characters removes only the '=' at the end. Even so the comparison must fail,
    // because a matching prefix is not a match.
    EXPECT_FALSE(PinCrypto::verifyPinWithStoredVerifier(key, std::string(kGoldenVerifier2468).substr(0, 43)));
}

TEST(PinCrypto, DecryptsALegacyBlobSealedElsewhere) {
    const PinKey key = runTask(PinCrypto::deriveKeyFromPin("1357", base64Decode(kLegacySalt)));
    // The space and newline sealed around the phrase come back unchanged: decryption does not
    // trim, so whoever validates the phrase has to.
    EXPECT_EQ(PinCrypto::decryptLegacyMnemonic(kLegacyBlobA, kLegacyNonce, key),
              std::string(" ") + zuvo::testing::kPhraseA + "\n");
}

TEST(KeyStore, InitFindsAPinOnlyWhenSaltAndVerifierBothExist) {
    struct Case {
        std::optional<std::string> salt;
        std::optional<std::string> verifier;
        bool hasPin;
    };
    // One record alone is no PIN. A salt without a verifier is what an interrupted set-up can
    // leave, since setupPin writes the salt first.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, false},
        {kGoldenSalt, std::nullopt, false},
        {std::nullopt, kGoldenVerifier2468, false},
        {kGoldenSalt, kGoldenVerifier2468, true},
        {"", "", true},  // any text counts as present
    };
    for (const auto& c : cases) {
        FakeSecureStore store;
        if (c.salt) store.put("pin_salt", *c.salt);
        if (c.verifier) store.put("pin_verifier", *c.verifier);
        KeyStore keys(store);
        QSignalSpy changed(&keys, &KeyStore::changed);
        runTask(keys.init());
        EXPECT_EQ(keys.hasPin(), c.hasPin) << c.salt.value_or("-") << " / " << c.verifier.value_or("-");
        EXPECT_FALSE(keys.isUnlocked());
        // The signal comes once in each row, also when init finds nothing, so a listener learns
        // that loading has ended.
        EXPECT_EQ(changed.count(), 1);
        // Both records are read even when the salt is already known to be missing.
        EXPECT_EQ(store.readCount(), 2u);
    }
}

TEST(KeyStore, SetUpUnlockAndLockNotifyWhereTheyChangeSomething) {
    FakeSecureStore store;
    {
        // The inner scope destroys this KeyStore before the next one is made, so only the records
        // in the store carry over.
        KeyStore keys(store);
        runTask(keys.init());
        QSignalSpy changed(&keys, &KeyStore::changed);
        runTask(keys.setupPin("2468"));
        EXPECT_TRUE(keys.hasPin());
        EXPECT_TRUE(keys.isUnlocked());
        // Gaining a PIN and becoming unlocked are announced together by one signal, not two.
        EXPECT_EQ(changed.count(), 1);
    }
    // The salt is written before the verifier; the verifier belongs to that salt.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"pin_salt", "pin_verifier"}));
    EXPECT_EQ(base64Decode(*store.peek("pin_salt")).size(), 16u);
    // The salt is made during set-up and not known beforehand, so the expected verifier is
    // recomputed from the stored salt.
    EXPECT_EQ(store.peek("pin_verifier"), verifierOf("2468", *store.peek("pin_salt")));

    // A later run starts locked with a PIN.
    KeyStore keys(store);
    runTask(keys.init());
    EXPECT_TRUE(keys.hasPin());
    EXPECT_FALSE(keys.isUnlocked());
    QSignalSpy changed(&keys, &KeyStore::changed);

    // A wrong PIN is an ordinary false result, not an exception, and leaves the state and the
    // signal count alone.
    EXPECT_FALSE(runTask(keys.unlockWithPin("2469")));
    EXPECT_FALSE(runTask(keys.unlockWithPin("")));
    EXPECT_FALSE(keys.isUnlocked());
    EXPECT_EQ(changed.count(), 0);

    EXPECT_TRUE(runTask(keys.unlockWithPin("2468")));
    EXPECT_TRUE(keys.isUnlocked());
    EXPECT_EQ(changed.count(), 1);

    keys.lock();
    EXPECT_FALSE(keys.isUnlocked());
    EXPECT_EQ(changed.count(), 2);
    keys.lock();  // already locked: silent
    EXPECT_EQ(changed.count(), 2);

    // Unlocks without asking for a PIN. Unlike lock, it signals even when nothing changes, so two
    // calls take the count from 2 to 4.
    keys.forceUnlock();
    keys.forceUnlock();  // notifies again
    EXPECT_TRUE(keys.isUnlocked());
    EXPECT_EQ(changed.count(), 4);
}

TEST(KeyStore, UnlocksWithRecordsMadeElsewhereAndRejectsBrokenOnes) {
    FakeSecureStore store{{"pin_salt", kGoldenSalt}, {"pin_verifier", kGoldenVerifier2468}};
    KeyStore keys(store);
    // No init call comes first: unlockWithPin reads the salt and verifier from the store itself.
    EXPECT_TRUE(runTask(keys.unlockWithPin("2468")));

    FakeSecureStore noVerifier{{"pin_salt", kGoldenSalt}};
    KeyStore withoutVerifier(noVerifier);
    EXPECT_FALSE(runTask(withoutVerifier.unlockWithPin("2468")));

    FakeSecureStore badSalt{{"pin_salt", "not base64!"}, {"pin_verifier", kGoldenVerifier2468}};
    KeyStore withBadSalt(badSalt);
    // A salt that cannot be decoded throws instead of returning false, so damaged records can be
    // told apart from a wrong PIN.
    EXPECT_THROW(runTask(withBadSalt.unlockWithPin("2468")), zuvo::platform::errors::FormatError);
}

TEST(KeyStore, AFailedVerifierWriteLeavesTheWalletWithoutAPin) {
    FakeSecureStore store;
    store.failWritesOf("pin_verifier");
    KeyStore keys(store);
    QSignalSpy changed(&keys, &KeyStore::changed);
    // The error reaches the caller, and the flags and signal must wait for the verifier write;
    // otherwise the wallet would claim a PIN that no later run could check.
    EXPECT_THROW(runTask(keys.setupPin("2468")), zuvo::platform::errors::Error);
    EXPECT_FALSE(keys.hasPin());
    EXPECT_FALSE(keys.isUnlocked());
    EXPECT_EQ(changed.count(), 0);

    // The next start finds no complete PIN and offers set-up again.
    store.failWhen({});
    KeyStore next(store);
    runTask(next.init());
    EXPECT_FALSE(next.hasPin());
}

// The legacy blob is sealed with a key derived from the PIN and pin_salt. A new salt would give
// another key for the same PIN, and the phrase could no longer be decrypted.
TEST(KeyStore, SetUpKeepsTheSaltALegacyPhraseNeeds) {
    FakeSecureStore store{{"pin_salt", kLegacySalt}, {"mnemonic_blob", kLegacyBlobA}, {"mnemonic_nonce", kLegacyNonce}};
    KeyStore keys(store);
    runTask(keys.setupPin("1357"));
    EXPECT_EQ(store.peek("pin_salt"), kLegacySalt);
    // The comparison above would also pass if the same salt were written again, so the call log is
    // searched for such a write.
    for (const auto& call : store.calls()) EXPECT_FALSE(call.kind == Kind::Write && call.key == "pin_salt");
    EXPECT_EQ(store.peek("pin_verifier"), verifierOf("1357", kLegacySalt));
    EXPECT_TRUE(runTask(keys.unlockWithPin("1357")));
    // With that salt kept, the old phrase still opens with the PIN.
    EXPECT_EQ(runTask(_tryLoadLegacyMnemonicForAccount(store, zuvo::testing::kAddressA, std::string("1357"))),
              zuvo::testing::kPhraseA);

    // Without a legacy record the salt is replaced as usual.
    FakeSecureStore plain{{"pin_salt", kLegacySalt}};
    KeyStore fresh(plain);
    runTask(fresh.setupPin("1357"));
    EXPECT_NE(plain.peek("pin_salt"), kLegacySalt);
}
