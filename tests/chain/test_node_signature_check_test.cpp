// The test node's check of submitted extrinsics: it refuses what a real node refuses (a payload
// anchored at another block, another genesis or runtime version, a tampered call, an unknown
// birth block, a stale nonce, a malformed extrinsic), so the signing tests can rely on it.
#include "signing_test_support.h"

#include "platform/keys/account_key_pair.h"
#include "platform/tx/transaction_payload.h"

#include <functional>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using platform::json::List;
using platform::tx::TransactionFields;
using platform::tx::TransactionPayload;
using zuvo::testing::runTask;

// The signed extensions in the order their bytes are laid out. CheckMortality stands in both lists
// because it adds the era to the extrinsic itself and the birth block's hash to the signed payload
// alone.
const std::vector<std::string> kExtra{"CheckMortality", "CheckNonce", "ChargeTransactionPayment"};
const std::vector<std::string> kAdditional{"CheckSpecVersion", "CheckTxVersion", "CheckGenesis", "CheckMortality"};

// Signs with the payload builder directly instead of through TxService, so that a test can falsify
// one field and leave the rest as a correct signer would have them.
class TestNodeSignatureCheck : public SigningNode {
protected:
    /// A transaction a correct signer makes on this node: anchored at the finalized block 1.
    TransactionFields correctFields() const {
        TransactionFields fields;
        fields.call = {0x02, 0x00, 0x00};
        // Three leading bytes and 32 of 0x11 make 35: pallet 2, call 0, address form 0 and the
        // account. The last byte, 0x14, is the compact amount 5 (5 << 2).
        fields.call.resize(35, 0x11);
        fields.call.push_back(0x14);
        fields.specVersion = 15;
        fields.transactionVersion = 1;
        fields.genesisHash = node.genesisHash();
        fields.blockHash = node.blockAt(1)->hash;
        fields.blockNumber = 1;
        fields.nonce = 0;
        return fields;
    }

    /// "accepted", or the node's error as "<code> <message>: <data>".
    std::string submit(const std::vector<uint8_t>& extrinsic) {
        // Goes through the RPC client, so a refusal comes back as an error reply. Error data that
        // is not text leaves the part after the colon empty.
        const auto reply = runTask(provider->request("author_submitExtrinsic", List{platform::hex::encode(extrinsic)}));
        if (!reply.hasError()) return "accepted";
        const auto& data = reply.error->data;
        return std::to_string(reply.error->code) + " " + reply.error->message + ": " +
               (data.isString() ? data.asString() : std::string());
    }

    platform::keys::AccountKeyPair key = platform::keys::AccountKeyPair::fromPhrase(kPhrase);
};

// Each case changes one field of a correct transaction. The hashes and versions are signed but not
// sent, so a wrong one can only show as a bad signature. The block number is sent, as the era: 2
// makes the node look up another hash than the signed one, and 40 names a block its chain does not
// have.
TEST_F(TestNodeSignatureCheck, RefusesWhatARealNodeRefuses) {
    const std::string badSignature = "1010 Invalid Transaction: Transaction has a bad signature";
    struct Case {
        const char* what;
        std::function<void(TransactionFields&)> change;
        std::string outcome;
    } cases[] = {
        {"correct", [](TransactionFields&) {}, "accepted"},
        {"a call long enough to be signed as its digest", [](TransactionFields& f) { f.call.resize(300, 0x22); },
         "accepted"},
        {"anchored with the hash of another block", [&](TransactionFields& f) { f.blockHash = node.blockAt(2)->hash; },
         badSignature},
        {"anchored at another block number", [](TransactionFields& f) { f.blockNumber = 2; }, badSignature},
        {"another genesis", [&](TransactionFields& f) { f.genesisHash = node.blockAt(1)->hash; }, badSignature},
        {"another spec version", [](TransactionFields& f) { f.specVersion = 16; }, badSignature},
        {"another transaction version", [](TransactionFields& f) { f.transactionVersion = 2; }, badSignature},
        {"born after the best block", [](TransactionFields& f) { f.blockNumber = 40; },
         "1010 Invalid Transaction: Transaction has an ancient birth block"},
    };
    for (const Case& c : cases) {
        TransactionFields fields = correctFields();
        c.change(fields);
        EXPECT_EQ(submit(TransactionPayload(fields, kExtra, kAdditional).sign(key)), c.outcome) << c.what;
        // An accepted case moves the signer's next nonce to 1, and the next case signs with nonce
        // 0 again, which would then be refused as outdated.
        node.nextIndex.clear();
    }
}

TEST_F(TestNodeSignatureCheck, RefusesATamperedCallAndAMalformedExtrinsic) {
    auto extrinsic = TransactionPayload(correctFields(), kExtra, kAdditional).sign(key);
    // Checked before the change, so the failure below can come only from the flipped bit.
    ASSERT_TRUE(zuvo::testing::hasValidSignature(extrinsic, node));
    // The call is the last part of an extrinsic, so this bit lies outside the signature, and the
    // length stays right.
    extrinsic.back() ^= 0x01;  // the transferred amount
    EXPECT_FALSE(zuvo::testing::hasValidSignature(extrinsic, node));
    EXPECT_EQ(submit(extrinsic), "1010 Invalid Transaction: Transaction has a bad signature");

    extrinsic.pop_back();  // the length prefix no longer matches
    // 33 characters cover the code and the message up to "format"; the detail after it is left
    // open.
    EXPECT_EQ(submit(extrinsic).substr(0, 33), "1001 Extrinsic has invalid format");
}

TEST_F(TestNodeSignatureCheck, AdvancesTheNonceOfAnAcceptedExtrinsicAndRefusesAStaleOne) {
    node.nextIndex[kAddress] = 5;
    TransactionFields fields = correctFields();
    fields.nonce = 5;
    EXPECT_EQ(submit(TransactionPayload(fields, kExtra, kAdditional).sign(key)), "accepted");
    EXPECT_EQ(node.nextIndex[kAddress], 6u);

    // After nonce 5 was accepted the node expects 6, so 4 is stale. The refusal must leave the
    // count at 6.
    fields.nonce = 4;
    EXPECT_EQ(submit(TransactionPayload(fields, kExtra, kAdditional).sign(key)),
              "1010 Invalid Transaction: Transaction is outdated");
    EXPECT_EQ(node.nextIndex[kAddress], 6u);
}

TEST_F(TestNodeSignatureCheck, DecodesWhatWasSigned) {
    TransactionFields fields = correctFields();
    // 64 is the first nonce that no longer fits the one-byte compact mode, which ends at 63, so
    // the two-byte mode is decoded here.
    fields.nonce = 64;
    const auto decoded = zuvo::testing::decodeSignedExtrinsic(TransactionPayload(fields, kExtra, kAdditional).sign(key));
    EXPECT_EQ(decoded.signerAddress(), kAddress);
    // Period 64 is stored as 5 (its six trailing zero bits less one) and phase 1 sits above the
    // low four bits: 5 | 1 << 4 = 0x0015, low byte first.
    EXPECT_EQ(platform::hex::encodeBare(decoded.era), "1500");
    EXPECT_EQ(decoded.eraPeriod, 64u);
    EXPECT_EQ(decoded.eraPhase, 1u);
    EXPECT_EQ(decoded.nonce, 64);
    EXPECT_EQ(decoded.tip, 0);
    EXPECT_EQ(decoded.call, fields.call);
}

} // namespace
