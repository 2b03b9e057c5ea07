// Transfers and their fee estimates against the test node, which checks every signature it is
// given against the payload it rebuilds from its own chain.
#include "chain/fee_query.h"
#include "chain/tx_service.h"
#include "chain/zuvo_nelk_compatibility.h"
#include "platform/errors/errors.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/ss58.h"
#include "platform/tx/transaction_payload.h"
#include "signing_test_support.h"

#include <algorithm>
#include <functional>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using chain::BigInt;
using chain::TxService;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;
using zuvo::testing::DebugLines;
using zuvo::testing::decodeSignedExtrinsic;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;

// In the smallest unit, with 18 decimals. In hex it is 14d1120d7b160000; the constant below holds
// these eight bytes in reverse after the prefix 0x13, which is (8 - 4) << 2 | 3.
const BigInt kOneAndAHalfZuvo("1500000000000000000");
/// compact(1.5 * 10^18): the big-integer mode with eight bytes.
const std::string kOneAndAHalfZuvoCompact = "130000167b0d12d114";

// The 32-byte public key behind an address, as it stands in an encoded call. The address's network
// prefix is dropped.
std::string _accountHex(const std::string& address) {
    return platform::hex::encodeBare(platform::keys::ss58::decode(address).publicKey);
}

// Runs the wallet's transfer and fee code against the node. Each helper call builds a new
// TxService from the current settings, so what reset() or a test has changed by then takes effect.
class Transfers : public SigningNode {
protected:
    std::string send(BigInt amount = kOneAndAHalfZuvo, std::string phrase = kPhrase,
                     std::string recipient = kOtherAddress) {
        return runTask(TxService(provider, api, settings).sendTransfer(amount, phrase, recipient));
    }
    std::optional<BigInt> estimate(BigInt amount = kOneAndAHalfZuvo, std::string phrase = kPhrase,
                                   std::string recipient = kOtherAddress) {
        return runTask(TxService(provider, api, settings).estimateFee(amount, phrase, recipient));
    }
    /// The failure's text form, or "succeeded".
    template <class F>
    std::string failure(F&& run) {
        // Catches the platform's own error type alone; an exception of another type passes through
        // and fails the test.
        try {
            run();
            return "succeeded";
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }
    // Changes just the number in the best state, not the chain, so the wallet reads a value that
    // the node's real head does not share. No number removes the entry altogether.
    void setBestNumber(std::optional<uint32_t> number) {
        if (!number) {
            node.bestState().erase(zuvo::testing::systemNumberKey());
            return;
        }
        // System.Number is a SCALE u32, four bytes with the low one first, so 1 would be stored as
        // 0x01000000.
        platform::scale::ByteOutput out;
        platform::scale::writeU32(out, *number);
        node.bestState()[zuvo::testing::systemNumberKey()] = platform::hex::encode(out.bytes());
    }
};

TEST_F(Transfers, SignsOneAndAHalfZuvoThatTheNodesSignatureCheckAccepts) {
    node.nextIndex[kAddress] = 7;
    DebugLines debug;

    // The blanks and the line break around the phrase must not change the key: the signer is still
    // kAddress.
    const std::string hash = send(kOneAndAHalfZuvo, "  " + kPhrase + "\n");

    ASSERT_EQ(node.submittedExtrinsics().size(), 1u);
    const auto& submitted = node.submittedExtrinsics()[0];
    EXPECT_TRUE(zuvo::testing::hasValidSignature(submitted, node));
    EXPECT_EQ(node.nextIndex[kAddress], 8u) << "the node took the transfer into its pool";
    // The returned hash is checked against one computed here from the bytes the node received.
    EXPECT_EQ(hash, platform::tx::extrinsicHash(submitted));

    const auto decoded = decodeSignedExtrinsic(submitted);
    EXPECT_EQ(decoded.signerAddress(), kAddress);
    EXPECT_EQ(decoded.nonce, 7);
    EXPECT_EQ(decoded.tip, 0);
    // Best block 2: anchored at block 1, phase 1.
    EXPECT_EQ(platform::hex::encodeBare(decoded.era), "1500");
    // 02 and 00 are the pallet and the call, the next 00 the address form that holds a plain
    // account id; the account and the compact amount follow.
    EXPECT_EQ(platform::hex::encodeBare(decoded.call), "020000" + _accountHex(kOtherAddress) + kOneAndAHalfZuvoCompact);

    // After the guard, five reads at the best block and one submission, in this order.
    EXPECT_EQ(methodsFrom("state_getRuntimeVersion", List{}),
              (std::vector<std::string>{"state_getRuntimeVersion", "state_getStorage", "state_getStorage",
                                        "state_getStorage", "system_accountNextIndex", "author_submitExtrinsic"}));
    // The list above has exactly three storage reads after the guard, so the last three are the
    // transfer's own: the best block's number, the hash of its parent to anchor at, and the hash
    // of block 0 as the genesis.
    const auto reads = node.requestsFor("state_getStorage");
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(reads[reads.size() - 3].params, List{zuvo::testing::systemNumberKey()});
    EXPECT_EQ(reads[reads.size() - 2].params, List{zuvo::testing::systemBlockHashKey(1)});
    EXPECT_EQ(reads[reads.size() - 1].params, List{zuvo::testing::systemBlockHashKey(0)});
    EXPECT_EQ(node.requestsFor("system_accountNextIndex").at(0).params, List{kAddress});

    // The exact list also shows that the phrase is not logged.
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{
                                 "TxService.sendTransfer -> signer: " + kAddress,
                                 "TxService.sendTransfer -> dest:   " + kOtherAddress,
                                 "TxService.sendTransfer -> amount: 1500000000000000000",
                             }));
}

TEST_F(Transfers, AnchorsAtTheParentOfTheBestBlock) {
    // The finalized block differs from the best block's parent on purpose: anchoring at 990 would
    // give phase 30 and the era e501, so the check below tells the two apart.
    growChain(1000, 990);
    send();
    const auto decoded = decodeSignedExtrinsic(node.submittedExtrinsics().at(0));
    // 999 = 15 * 64 + 39, and 5 | 39 << 4 = 629 = 0x0275, stored low byte first.
    EXPECT_EQ(platform::hex::encodeBare(decoded.era), "7502");  // block 999: phase 39
    EXPECT_TRUE(zuvo::testing::hasValidSignature(node.submittedExtrinsics().at(0), node));
}

TEST_F(Transfers, AnExtrinsicAnchoredAtTheWrongBlockIsRefused) {
    // The best state names block 2's hash for block 1: the wallet signs a payload anchored at
    // the wrong block, and the node, which knows its own chain, refuses it.
    node.bestState()[zuvo::testing::systemBlockHashKey(1)] = node.blockAt(2)->hash;
    EXPECT_EQ(failure([&] { send(); }), "Exception: Invalid Transaction: Transaction has a bad signature (code 1010)");
    // The node records what it refuses as well, so the faulty extrinsic can be examined here.
    ASSERT_EQ(node.submittedExtrinsics().size(), 1u);
    EXPECT_FALSE(zuvo::testing::hasValidSignature(node.submittedExtrinsics()[0], node));
    // A refused transfer must not use up a nonce, so the signer has no entry at all.
    EXPECT_EQ(node.nextIndex.count(kAddress), 0u);
}

TEST_F(Transfers, RecipientFormsAndTheReturnedHash) {
    // Another SS58 prefix names the same account.
    const auto otherKey = platform::keys::ss58::decode(kOtherAddress).publicKey;
    // Prefix 0 gives a different address text for the same public key, so the call must come out
    // byte for byte as with kOtherAddress.
    send(kOneAndAHalfZuvo, kPhrase, platform::keys::ss58::encode(otherKey, 0));
    EXPECT_EQ(platform::hex::encodeBare(decodeSignedExtrinsic(node.submittedExtrinsics().at(0)).call),
              "020000" + _accountHex(kOtherAddress) + kOneAndAHalfZuvoCompact);

    // The node's hash comes back in lower case.
    node.script("author_submitExtrinsic", NodeScript::reply("0xABCDEF" + std::string(58, 'A')));
    // The scripted hash has nothing to do with the extrinsic, so getting it back shows that the
    // result is the node's reply, lower-cased, and not a hash computed by the wallet.
    EXPECT_EQ(send(), "0xabcdef" + std::string(58, 'a'));
}

// The cases stop the transfer at different steps. The nonce read marks how far it came: a bad
// anchor or runtime version stops it before that read, while a bad recipient is noticed only after
// it. A missing best block number is treated like block 0 and gives the same text.
TEST_F(Transfers, FailuresAreThrownAndNothingIsSubmittedBeforeTheCallIsSigned) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string phrase;
        std::string recipient;
        // When empty, the case asks only that the transfer fails, not with which text.
        std::string text;
        bool nonceRead;
    } cases[] = {
        {"best block 0", [&] { setBestNumber(0); }, kPhrase, kOtherAddress,
         "Bad state: The node's best block is the genesis block, so there is no parent block to anchor the "
         "transaction at.",
         false},
        {"no best block number", [&] { setBestNumber(std::nullopt); }, kPhrase, kOtherAddress,
         "Bad state: The node's best block is the genesis block, so there is no parent block to anchor the "
         "transaction at.",
         false},
        {"runtime version not an object",
         [&] {
             // The guard's read at the finalized head is answered; the road's read is not an object.
             node.script("state_getRuntimeVersion", NodeScript::delayed(std::chrono::milliseconds(0)), 1);
             // Used by the second read, since the script before it is spent on the guard's.
             node.script("state_getRuntimeVersion", NodeScript::reply(List{}), 1);
         },
         kPhrase, kOtherAddress, "", false},
        {"transaction version above u32",
         [&] {
             // Lets the guard's read through with the node's normal answer, so that the scripted
             // reply below meets the transfer's own read.
             node.script("state_getRuntimeVersion", NodeScript::delayed(std::chrono::milliseconds(0)), 1);
             // The version is 2^32 + 1 = 4294967297. Its low 32 bits are 1, the right version, so
             // a read that cut the value down would go unnoticed; it has to be refused instead.
             node.script("state_getRuntimeVersion",
                         NodeScript::reply(Map{{"specName", "zuvo"}, {"specVersion", 15},
                                               {"transactionVersion", int64_t{1} << 32 | 1}}),
                         1);
         },
         kPhrase, kOtherAddress,
         "FormatException: state_getRuntimeVersion: transactionVersion is missing or not an unsigned 32-bit integer.",
         false},
        {"recipient is no SS58 address", [] {}, kPhrase, "5notanaddress", "", true},
        {"nonce read fails", [&] { node.script("system_accountNextIndex", NodeScript::error(-32000, "busy")); }, kPhrase,
         kOtherAddress, "Exception: system_accountNextIndex failed: busy (code -32000)", true},
    };
    for (const Case& c : cases) {
        // Drops the scripts, the changed storage and the request log of the case before, so the
        // counts below belong to this case alone.
        reset();
        c.change();
        const std::string text = failure([&] { send(kOneAndAHalfZuvo, c.phrase, c.recipient); });
        EXPECT_NE(text, "succeeded") << c.what;
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text) << c.what;
        }
        EXPECT_EQ(node.count("system_accountNextIndex"), c.nonceRead ? 1u : 0u) << c.what;
        EXPECT_TRUE(node.submittedExtrinsics().empty()) << c.what;
    }
}

TEST_F(Transfers, ARefusedTransferIsReportedWithTheNodesTextAndNotRetried) {
    // The script answers in place of the node's own check, so the text and the code reported are
    // exactly the ones given here.
    node.script("author_submitExtrinsic", NodeScript::error(1010, "Invalid Transaction"));
    EXPECT_EQ(failure([&] { send(); }), "Exception: Invalid Transaction (code 1010)");
    EXPECT_EQ(node.count("author_submitExtrinsic"), 1u);
}

TEST_F(Transfers, APhraseThatMakesNoKeyIsThrownWithoutThePhrase) {
    // The signer's phrase with its last word replaced. "panda" serves as the probe: if it turns up
    // in an error or a log line, the phrase has leaked.
    const std::string phrase = "feed message abandon panda culture alarm wheat casual quick cereal dragon dragon";
    DebugLines debug;
    const std::string text = failure([&] { send(kOneAndAHalfZuvo, phrase); });
    EXPECT_TRUE(text.starts_with("Invalid argument(s): ")) << text;
    EXPECT_EQ(text.find("panda"), std::string::npos) << text;

    // The same phrase makes a transfer throw but an estimate give no fee, and the log lines the
    // estimate writes about it must not contain the phrase either.
    EXPECT_EQ(estimate(kOneAndAHalfZuvo, phrase), std::nullopt);
    for (const auto& line : debug.lines()) EXPECT_EQ(line.find("panda"), std::string::npos) << line;
    // The nonce is asked for by address, which needs the key, so without a key there is no such
    // request.
    EXPECT_EQ(node.count("system_accountNextIndex"), 0u);
}

TEST_F(Transfers, AGuardFailureStopsBeforeAnyKeyUse) {
    // An unusable phrase would fail as soon as a key were made from it; the guard's failure
    // comes first, and nothing of the transfer is read, logged or sent.
    node.chainName = "Other";
    const std::string guardText =
        "ZUVO NELK compatibility check failed: the connected network is unsupported (chain=Other).";
    DebugLines debug;
    EXPECT_EQ(failure([&] { send(kOneAndAHalfZuvo, "not a phrase"); }), guardText);
    // Other failures of an estimate end as no fee; the guard's must reach the caller with the same
    // text as for a transfer.
    EXPECT_EQ(failure([&] { estimate(kOneAndAHalfZuvo, "not a phrase"); }), guardText)
        << "a fee estimate passes a guard failure on instead of giving none";
    EXPECT_TRUE(debug.lines().empty());
    EXPECT_EQ(node.count("system_accountNextIndex"), 0u);
    // The transfer's own read of the version has no parameters, while the guard names a block.
    // Finding none without parameters shows that the transfer's reads never began.
    for (const auto& r : node.requestsFor("state_getRuntimeVersion")) EXPECT_FALSE(r.params.empty());
    EXPECT_TRUE(node.submittedExtrinsics().empty());
    EXPECT_EQ(node.count("payment_queryInfo"), 0u);
}

TEST_F(Transfers, TheFeeEstimateShowsTheNodeOnlyAPlaceholderSignature) {
    node.nextIndex[kAddress] = 7;
    DebugLines debug;
    // The fee is the partialFee of the node's default answer, which the log lines below show in
    // full.
    EXPECT_EQ(estimate(), BigInt(1000000));
    EXPECT_TRUE(node.submittedExtrinsics().empty());
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{
                                 "FEE: estimating for signer: " + kAddress,
                                 "FEE: dest: " + kOtherAddress + ", amount: 1500000000000000000",
                                 R"(FEE: payment_queryInfo result = {"weight":{"refTime":1,"proofSize":1},)"
                                 R"("class":"normal","partialFee":"1000000"})",
                             }));

    const auto queries = node.requestsFor("payment_queryInfo");
    ASSERT_EQ(queries.size(), 1u);
    ASSERT_EQ(queries[0].params.size(), 1u) << "no block hash";
    const auto priced = platform::hex::decode(queries[0].params[0].asString());
    // The node sees a complete extrinsic, but one whose signature does not verify, so asking for a
    // price cannot turn into a payment.
    EXPECT_FALSE(zuvo::testing::hasValidSignature(priced, node)) << "the node got a signature it could submit";
    EXPECT_EQ(decodeSignedExtrinsic(priced).signature, chain::placeholderSignature());

    // The very transfer that would be sent, but for its signature: same signer, era, nonce,
    // tip, call and length.
    send();
    // The estimate submitted nothing, so the next nonce is still 7 and the real transfer can be
    // compared with the priced one.
    const auto& sent = node.submittedExtrinsics().at(0);
    ASSERT_EQ(priced.size(), sent.size());
    // Putting the placeholder into the sent bytes must give the priced bytes exactly. The field
    // checks after it show which part differs if this fails.
    EXPECT_EQ(*chain::withPlaceholderSignature(sent), priced);
    const auto a = decodeSignedExtrinsic(priced);
    const auto b = decodeSignedExtrinsic(sent);
    EXPECT_EQ(a.signer, b.signer);
    EXPECT_EQ(a.era, b.era);
    EXPECT_EQ(a.nonce, b.nonce);
    EXPECT_EQ(a.tip, b.tip);
    EXPECT_EQ(a.call, b.call);
}

// Three outcomes are told apart: a fee; no fee and no error line, when the node's answer is an
// error or has no partialFee to read; and no fee with an error line, when the value is unusable or
// the transaction cannot be built. A fee of 0 is a real fee and not the same as none.
TEST_F(Transfers, TheFeeEstimateReadsThePartialFeeAndGivesNoneForEveryLaterFailure) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<BigInt> fee;
        /// A part of the "FEE: estimateFee error: " line; none when there must be no such line.
        std::optional<std::string> error;
    } cases[] = {
        {"hex text", [&] { node.queryInfo = Map{{"partialFee", "0x3e8"}}; }, BigInt(1000), std::nullopt},
        {"a number", [&] { node.queryInfo = Map{{"partialFee", 125000000}}; }, BigInt(125000000), std::nullopt},
        {"beyond 64 bits", [&] { node.queryInfo = Map{{"partialFee", "340282366920938463463374607431768211455"}}; },
         BigInt("340282366920938463463374607431768211455"), std::nullopt},
        {"text that is no number", [&] { node.queryInfo = Map{{"partialFee", "12abc"}}; }, std::nullopt,
         std::string("12abc")},
        {"a negative fee", [&] { node.queryInfo = Map{{"partialFee", "-1000"}}; }, std::nullopt,
         std::string("Bad state: The node reported a negative fee (-1000).")},
        {"a fee of minus one", [&] { node.queryInfo = Map{{"partialFee", "-1"}}; }, std::nullopt,
         std::string("Bad state: The node reported a negative fee (-1).")},
        {"a fee of zero", [&] { node.queryInfo = Map{{"partialFee", "0"}}; }, BigInt(0), std::nullopt},
        {"no partialFee", [&] { node.queryInfo = Map{{"class", "normal"}}; }, std::nullopt, std::nullopt},
        {"a result that is no object", [&] { node.queryInfo = List{}; }, std::nullopt, std::nullopt},
        {"an error reply", [&] { node.script("payment_queryInfo", NodeScript::error(-32000, "no fee")); }, std::nullopt,
         std::nullopt},
        {"best block 0", [&] { setBestNumber(0); }, std::nullopt, std::string("the genesis block")},
        {"recipient is no SS58 address", [] {}, std::nullopt, std::string("FormatException: ")},
    };
    for (const Case& c : cases) {
        // Restores the default queryInfo and clears the scripts, which the case before may have
        // changed.
        reset();
        c.change();
        // Made anew for each case, so the counts of log lines start from zero.
        DebugLines debug;
        // This case is picked by its name, because the recipient is an argument and not something
        // its change function can set. The text here must stay equal to the one in the table.
        const std::string recipient = std::string(c.what) == "recipient is no SS58 address" ? "nope" : kOtherAddress;
        std::optional<BigInt> fee;
        ASSERT_NO_THROW(fee = estimate(kOneAndAHalfZuvo, kPhrase, recipient)) << c.what;
        EXPECT_EQ(fee, c.fee) << c.what;
        // The error line and the stack line come as a pair: one of each, or neither.
        EXPECT_EQ(debug.countStartingWith("FEE: estimateFee error: "), c.error ? 1u : 0u) << c.what;
        EXPECT_EQ(debug.countStartingWith("FEE: stack: "), c.error ? 1u : 0u) << c.what;
        if (c.error) {
            EXPECT_TRUE(debug.anyContains(*c.error)) << c.what;
        }
        EXPECT_TRUE(node.submittedExtrinsics().empty()) << c.what;
    }
}

} // namespace
