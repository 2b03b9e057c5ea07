// Mortal era, signing payload, signing bytes and the signed version-4 extrinsic.
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/tx/transaction_payload.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvo::platform;
using tx::Bytes;
using tx::TransactionFields;
using tx::TransactionPayload;

// The era, nonce and tip are the parts that travel in the extrinsic itself, next to the signature.
// Their order here is the order of their bytes.
const std::vector<std::string> kExtra{"CheckMortality", "CheckNonce", "ChargeTransactionPayment"};
// These parts are signed but not sent. "CheckMortality" stands in both lists and adds something
// different in each: the two era bytes in the extra part, the reference block's hash in the
// additional part.
const std::vector<std::string> kAdditional{"CheckSpecVersion", "CheckTxVersion", "CheckGenesis", "CheckMortality"};

// 62 digits and a two-digit ending make 64, a 32-byte hash. The fill tells the two hashes apart,
// and the ending shows a hash written back to front.
const std::string kGenesis = "0x" + std::string(62, '1') + "ab";
const std::string kBlock = "0x" + std::string(62, '2') + "cd";

// Tip and era period keep their defaults. Block 1000 then gives the era bytes 8502, the same as
// period 64 in the era table, and nonce 5 gives the compact byte 14 (5 * 4 = 0x14).
TransactionFields _fields(Bytes call, uint64_t block = 1000, tx::BigInt nonce = 5) {
    TransactionFields f;
    f.call = std::move(call);
    f.specVersion = 15;
    f.transactionVersion = 1;
    f.genesisHash = kGenesis;
    f.blockHash = kBlock;
    f.blockNumber = block;
    f.nonce = std::move(nonce);
    return f;
}

// The era is a 16-bit number written low byte first: the phase times 16, plus a low digit that is
// the period's power of two less one, so 64 = 2^6 gives 5 and 128 gives 6. For period 8192 the
// phase 8191 is halved to 4095, and 4095 * 16 + 12 = 0xfffc is written as fc ff.
TEST(MortalEra, EncodesThePhaseOfTheReferenceBlock) {
    struct Case {
        uint64_t period, block;
        const char* bytes;
    } cases[] = {
        {64, 1000, "0x8502"},  // phase 40: 40 * 16 + 5
        {64, 999, "0x7502"},   // phase 39
        {64, 64, "0x0500"},    // phase 0
        {64, 0, "0x0500"},
        {64, 63, "0xf503"},
        {65, 1000, "0x8606"},     // period rounded up to 128
        {1, 5, "0x1100"},         // at least 4
        {2, 6, "0x2100"},         // a period of 2 is 4 as well: phase 2, not 0
        {8192, 8191, "0xfcff"},   // phases above 4096 are quantised
        {1'000'000, 7, "0x0f00"}, // at most 65536, phase quantised to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex::encode(tx::mortalEra(c.period, c.block)), c.bytes) << c.period << " at " << c.block;
    }
}

TEST(TransactionPayload, LaysOutCallExtraAndAdditionalPartsInListOrder) {
    const TransactionPayload p(_fields({0x02, 0x00, 0xaa}), kExtra, kAdditional);
    EXPECT_EQ(hex::encode(p.payload()), "0x0200aa"  // call
                                        "8502"      // era
                                        "14"        // compact nonce 5
                                        "00"        // compact tip 0
                                        "0f000000"  // spec version
                                        "01000000"  // transaction version
                                        + kGenesis.substr(2) + kBlock.substr(2));

    // The lists, not a fixed layout, decide what goes in and in which order.
    const TransactionPayload reordered(_fields({0x02}), {"ChargeTransactionPayment", "CheckNonce"},
                                       {"CheckMortality", "CheckTxVersion"});
    // The tip now comes before the nonce. No era is written because the extra list lacks
    // "CheckMortality", yet the block hash is, because the additional list names it.
    EXPECT_EQ(hex::encode(reordered.payload()), "0x02" "00" "14" + kBlock.substr(2) + "01000000");
    // With both lists empty only the call is left, with no length or separator of its own.
    const TransactionPayload bare(_fields({0x02, 0x03}), {}, {});
    EXPECT_EQ(hex::encode(bare.payload()), "0x0203");
}

TEST(TransactionPayload, EncodesNonceAndTipAsCompactIntegers) {
    struct Case {
        tx::BigInt nonce, tip;
        const char* extra;
    } cases[] = {
        {0, 0, "00" "00"},
        {64, 0, "0101" "00"},
        {16384, 1, "02000100" "04"},
        {tx::BigInt(1) << 40, 0, "0b000000000001" "00"},
    };
    for (const Case& c : cases) {
        // An empty call, block 64 (phase 0, era 0500) and no additional parts leave just the nonce
        // and tip after a fixed prefix. The nonces step through the compact forms: 64 is 64 * 4 +
        // 1 = 0x0101 in two bytes, 16384 takes four, and 2^40 needs a length byte 0b followed by
        // six bytes.
        TransactionFields f = _fields({}, 64, c.nonce);
        f.tip = c.tip;
        const TransactionPayload p(f, kExtra, {});
        EXPECT_EQ(hex::encode(p.payload()), std::string("0x0500") + c.extra) << c.nonce;
    }
}

TEST(TransactionPayload, SignsPayloadsUpTo256BytesUnchangedAndLongerOnesAsTheirDigest) {
    // With nonce 5 and tip 0 the payload is the call plus 76 bytes.
    for (size_t callLength : {150u, 180u, 181u, 200u}) {
        const TransactionPayload p(_fields(Bytes(callLength, 0x11)), kExtra, kAdditional);
        const Bytes raw = p.payload();
        // The 76 bytes are era 2, nonce 1, tip 1, the two versions 4 each and the two hashes 32
        // each. Call lengths 180 and 181 therefore give 256 and 257 bytes, one on each side of the
        // limit.
        ASSERT_EQ(raw.size(), callLength + 76);
        if (raw.size() <= 256) {
            EXPECT_EQ(p.signingBytes(), raw) << raw.size();
        } else {
            const auto digest = crypto::blake2b256(raw);
            EXPECT_EQ(p.signingBytes(), Bytes(digest.begin(), digest.end())) << raw.size();
        }
    }
}

TEST(TransactionPayload, AssemblesTheSignedVersion4Extrinsic) {
    keys::PublicKey signer;
    keys::Signature signature;
    for (size_t i = 0; i < signer.size(); ++i) signer[i] = static_cast<uint8_t>(i);
    // Signer bytes run from 00 to 1f and signature bytes from c0 to cf, so that swapped or shifted
    // fields change the expected text.
    for (size_t i = 0; i < signature.size(); ++i) signature[i] = static_cast<uint8_t>(0xc0 + i % 16);
    const TransactionPayload p(_fields({0x02, 0x00, 0xaa}), kExtra, kAdditional);

    const Bytes bytes = p.signedExtrinsic(signer, signature);
    // The leading 84 is version 4 with the high bit set for a signed extrinsic. Unlike in the
    // payload, the call comes last, and the versions and hashes are absent.
    const std::string body = "84" "00" + hex::encodeBare(signer) + "01" + hex::encodeBare(signature) +
                             "8502" "14" "00" "0200aa";
    // 1 + 1 + 32 + 1 + 64 + 2 + 1 + 1 + 3 = 106 bytes: compact 106 is the two bytes a9 01.
    EXPECT_EQ(hex::encode(bytes), "0xa901" + body);
    // The hash covers the whole extrinsic, its length prefix included.
    EXPECT_EQ(tx::extrinsicHash(bytes), hex::encode(crypto::blake2b256(bytes)));

    // A long call takes the four-byte length form.
    const TransactionPayload big(_fields(Bytes(20'000, 0x07)), kExtra, kAdditional);
    const Bytes bigBytes = big.signedExtrinsic(signer, signature);
    // The 103 bytes are all of the body except the call. 20,103 is above 16,383, the most that two
    // bytes hold, and 20,103 * 4 + 2 = 0x013a1e gives the prefix 1e 3a 01 00.
    const size_t bodyLength = 20'000 + 103;
    ASSERT_EQ(bigBytes.size(), 4 + bodyLength);
    EXPECT_EQ(hex::encode(Bytes(bigBytes.begin(), bigBytes.begin() + 4)),
              hex::encode(std::array<uint8_t, 4>{static_cast<uint8_t>((bodyLength << 2 | 2) & 0xff),
                                                 static_cast<uint8_t>((bodyLength << 2) >> 8 & 0xff),
                                                 static_cast<uint8_t>((bodyLength << 2) >> 16 & 0xff), 0}));
}

TEST(TransactionPayload, SignsWithTheKeyPairSoThatTheSignatureVerifies) {
    const auto pair = keys::AccountKeyPair::fromPhrase(
        "feed message abandon panda culture alarm wheat casual quick cereal dragon into");
    // A call of 3 bytes makes a 79-byte payload, signed as it is; 181 bytes make 257, signed as a
    // digest.
    for (size_t callLength : {3u, 181u}) {
        const TransactionPayload p(_fields(Bytes(callLength, 0x42)), kExtra, kAdditional);
        const Bytes bytes = p.sign(pair);
        // The prefix length follows from the known body length, 106 or 284 bytes here, so the
        // offsets below count from the body's first byte.
        const size_t prefix = bytes.size() - (103 + callLength);
        ASSERT_TRUE(prefix == 1 || prefix == 2) << prefix;
        const std::span<const uint8_t> body(bytes.data() + prefix, bytes.size() - prefix);
        EXPECT_EQ(Bytes(body.begin() + 2, body.begin() + 34), Bytes(pair.publicKey().begin(), pair.publicKey().end()));
        // The signer ends at offset 34, where one byte precedes the signature.
        const std::span<const uint8_t, 64> signature(body.data() + 35, 64);
        EXPECT_TRUE(keys::AccountKeyPair::verify(pair.publicKey(), p.signingBytes(), signature)) << callLength;
        if (callLength > 180) {
            // The node checks the signature over the digest, never over the long payload itself.
            EXPECT_FALSE(keys::AccountKeyPair::verify(pair.publicKey(), p.payload(), signature));
        }
        keys::Signature copy;
        std::copy(signature.begin(), signature.end(), copy.begin());
        // Putting the extracted signature back through signedExtrinsic must rebuild what sign
        // returned, so both lay out the same bytes.
        EXPECT_EQ(p.signedExtrinsic(pair.publicKey(), copy), bytes);
    }
}

TEST(TransactionPayload, RefusesWhatItCannotEncode) {
    // Each case spoils one thing in otherwise valid input. Nothing is encoded afterwards, so the
    // constructor itself has to throw.
    const auto make = [](auto change, std::vector<std::string> extra = kExtra) {
        TransactionFields f = _fields({0x00});
        change(f);
        return TransactionPayload(f, extra, kAdditional);
    };
    EXPECT_THROW(make([](TransactionFields&) {}, {"CheckMortality", "CheckCustomThing"}), errors::ArgumentError);
    EXPECT_THROW(make([](TransactionFields& f) { f.genesisHash = "0x1234"; }), errors::ArgumentError);
    // The length is right but the digits are not hex, which is a different error from the wrong
    // length above.
    EXPECT_THROW(make([](TransactionFields& f) { f.blockHash = "0x" + std::string(64, 'g'); }), errors::FormatError);
    // BigInt can hold a negative number, but the compact form has no way to write one.
    EXPECT_THROW(make([](TransactionFields& f) { f.nonce = -1; }), errors::ArgumentError);
    EXPECT_THROW(make([](TransactionFields& f) { f.tip = -1; }), errors::ArgumentError);
    // Hashes are accepted without "0x" and in upper case.
    EXPECT_NO_THROW(make([](TransactionFields& f) { f.genesisHash = std::string(64, 'A'); }));
}

} // namespace
