// The finalized-head signer: it rechecks the runtime at a fresh finalized head, refuses to sign
// when anything changed since the probe (and then reads no nonce), signs at that head, and
// prices extrinsics without ever showing the node a valid signature.
#include "chain/fee_query.h"
#include "chain/nelk/zuvo_extrinsic_signer.h"
#include "platform/errors/errors.h"
#include "platform/keys/ss58.h"
#include "platform/tx/transaction_payload.h"
#include "signing_test_support.h"

#include <functional>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using chain::BigInt;
using chain::SignedZuvoExtrinsic;
using chain::ZuvoExtrinsicSigner;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;
using zuvo::testing::decodeSignedExtrinsic;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
namespace ma = generated::types::sp_runtime::multiaddress::multi_address;

// Signs one small transfer against a scripted test node and checks the extrinsic, the requests
// sent for it and the failure texts. A test first puts a proven runtime identity into the shared
// context, then changes the node or that context, and then calls sign() or outcome(). The signer
// rereads the identity at the finalized head and asks for the nonce last, so the node's request
// log shows how far it got. The context has to be filled before the change, because the change
// stands for what happened after the probe.
class FinalizedHeadSigner : public SigningNode {
protected:
    // Built anew on each call from fixed inputs, so a test can encode a second transfer() and
    // compare it with the call decoded from the signed bytes.
    ZuvoExtrinsicSigner::RuntimeCall transfer() const {
        return api->tx.balances.transferAllowDeath(ma::Id{platform::keys::ss58::decode(kOtherAddress).publicKey}, 5);
    }
    // A new signer is made for each call, and it gets the context as it stands at that moment. A
    // test that skips filling the context would sign against an empty one.
    SignedZuvoExtrinsic sign(std::string address = kAddress, std::string phrase = kPhrase) {
        return runTask(ZuvoExtrinsicSigner(provider, api, settings).sign(transfer(), context, address, phrase));
    }
    /// "signed", or the failure's text form.
    std::string outcome(std::string address = kAddress, std::string phrase = kPhrase) {
        try {
            // The extrinsic is dropped, since only the lack of an exception counts here. An
            // exception outside the platform's Error family is not turned into text and fails the
            // test by itself.
            sign(std::move(address), std::move(phrase));
            return "signed";
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }
    // Edits a copy of the version map and puts it back whole. An empty optional removes the key,
    // which is a different case from a key that holds a bad value.
    void setVersionField(const std::string& key, std::optional<Value> value) {
        Map version = node.runtimeVersion.asMap();
        if (value) version.set(key, *value);
        else version.erase(key);
        node.runtimeVersion = std::move(version);
    }
    // Changes the state behind reads that name the finalized head. The genesis hash is read
    // without a block, so its test case edits bestState() instead.
    void setAtHead(const std::string& key, std::optional<std::string> hex) {
        if (hex) node.finalizedState()[key] = *hex;
        else node.finalizedState().erase(key);
    }
    /// The first state_getStorage answered normally, the second (the storage version) this way.
    void scriptStorageVersionRead(NodeScript how) {
        // The zero delay only uses up the first read, and the final 1 limits each script to one
        // request, so the two queue up. This relies on the signer reading the runtime code before
        // the storage version; in the other order the scripted failure would hit the code read.
        node.script("state_getStorage", NodeScript::delayed(std::chrono::milliseconds(0)), 1);
        node.script("state_getStorage", std::move(how), 1);
    }

    chain::ZuvoSigningContext context;
};

TEST_F(FinalizedHeadSigner, SignsAtTheFinalizedHeadWhatTheNodeAccepts) {
    context = provenContext();
    node.nextIndex[kAddress] = 3;
    // The blanks and the tab must be trimmed before use: the decoded signer and the nonce request
    // below both carry the plain address.
    const SignedZuvoExtrinsic signed_ = sign("  " + kAddress + "\t", " " + kPhrase + " ");
    EXPECT_EQ(signed_.nonce, 3);
    EXPECT_EQ(signed_.mortalityReferenceBlock, 1);
    EXPECT_EQ(signed_.mortalityPeriod, 64);

    const auto decoded = decodeSignedExtrinsic(signed_.bytes);
    EXPECT_EQ(decoded.signerAddress(), kAddress);
    // The low four bits hold the period: 64 is 2^6, stored as 6 - 1 = 5. The phase, 1 mod 64 = 1,
    // sits above them, so 5 + 1 * 16 = 21 = 0x15, written low byte first as 15 00.
    EXPECT_EQ(platform::hex::encodeBare(decoded.era), "1500");  // block 1
    EXPECT_EQ(decoded.nonce, 3);
    EXPECT_EQ(decoded.tip, 0);
    EXPECT_EQ(decoded.call, transfer().encode());

    const std::string head = node.finalizedHead().hash;
    // Reads that decide whether to sign name the head's hash, so they all describe one block even
    // if the chain moves on meanwhile. The genesis hash is the same at any block and is asked for
    // without one. The nonce comes last, after every check has had its data.
    const std::vector<std::pair<std::string, List>> expected{
        {"chain_getFinalizedHead", List{}},
        {"state_getRuntimeVersion", List{head}},
        {"state_getMetadata", List{head}},
        {"state_getStorage", List{chain::kRuntimeCodeKey, head}},
        {"state_getStorage", List{chain::kAiPredictionsStorageVersionKey, head}},
        {"state_getStorage", List{zuvo::testing::systemNumberKey(), head}},
        {"state_getStorage", List{zuvo::testing::systemBlockHashKey(0)}},
        {"system_accountNextIndex", List{kAddress}},
    };
    std::vector<std::pair<std::string, List>> sent;
    // The whole log is compared, so an extra, missing or reordered read fails the test. This has
    // to happen before the submission below adds its own request.
    for (const auto& r : node.requests()) sent.emplace_back(r.method, r.params);
    EXPECT_EQ(sent, expected);

    const auto reply =
        runTask(provider->request("author_submitExtrinsic", List{platform::hex::encode(signed_.bytes)}));
    EXPECT_FALSE(reply.hasError()) << reply.error->text();
    // The node answers with the hash of what it took in, so equality shows that it accepted these
    // very bytes.
    EXPECT_EQ(reply.result, Value(platform::tx::extrinsicHash(signed_.bytes)));
}

TEST_F(FinalizedHeadSigner, AHeadThatMovedOnSinceTheProbeIsWhereItAnchors) {
    context = provenContext();
    // The chain grows after the context was filled, so the signer can only learn of block 66 by
    // asking for the head again. A moved head alone is no reason to refuse.
    growChain(70, 66);
    const SignedZuvoExtrinsic signed_ = sign();
    EXPECT_EQ(signed_.mortalityReferenceBlock, 66);
    // 66 mod 64 is 2, so the value is 5 + 2 * 16 = 37 = 0x25, again low byte first.
    EXPECT_EQ(platform::hex::encodeBare(decodeSignedExtrinsic(signed_.bytes).era), "2500");  // phase 2
    EXPECT_TRUE(zuvo::testing::hasValidSignature(signed_.bytes, node));
}

TEST_F(FinalizedHeadSigner, RefusesToSignAndReadsNoNonceWhenACheckFails) {
    const std::string head = "Bad state: The finalized head could not be rechecked immediately before signing. "
                             "Nothing was signed.";
    const std::string version = "Bad state: Runtime version could not be rechecked immediately before signing. "
                                "Nothing was signed.";
    const std::string metadata = "Bad state: Metadata could not be rechecked immediately before signing. "
                                 "Nothing was signed.";
    const std::string code = "Bad state: Runtime code could not be rechecked immediately before signing. "
                             "Nothing was signed.";
    const std::string storageVersion = "Bad state: AI Predictions storage version could not be rechecked immediately "
                                       "before signing. Nothing was signed.";
    // This text is for values that were read well but differ from the proven ones. A value that
    // could not be read gets one of the texts above, so the user can tell an upgrade from a
    // failing node.
    const std::string changed = "Bad state: Runtime identity changed after the compatibility check. Nothing was signed.";
    const std::string account =
        "Bad state: Stored signing material does not match the selected account. Nothing was signed.";
    // The same public key written with prefix 0. Comparing keys alone would let it through, so
    // this case holds the signer to the full address.
    const std::string zeroAddress =
        platform::keys::ss58::encode(platform::keys::ss58::decode(kAddress).publicKey, 0);
    // The address and phrase default to the matching pair, so most rows change the node alone. For
    // the storage version the limit is four bytes: 03 00 01 is 3 + 65536 = 65539 and counts as a
    // change, while five bytes count as unreadable even though the first four say 3.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string outcome;
        std::string address = kAddress;
        std::string phrase = kPhrase;
    } cases[] = {
        {"head read fails", [&] { node.script("chain_getFinalizedHead", NodeScript::error(-32000, "x")); }, head},
        {"head is not text", [&] { node.script("chain_getFinalizedHead", NodeScript::reply(5)); }, head},
        {"runtime version fails", [&] { node.script("state_getRuntimeVersion", NodeScript::error(-32000, "x")); },
         version},
        {"runtime version is a list", [&] { node.runtimeVersion = List{}; }, version},
        {"metadata fails", [&] { node.script("state_getMetadata", NodeScript::error(-32000, "x")); }, metadata},
        {"metadata is not text", [&] { node.script("state_getMetadata", NodeScript::reply(nullptr)); }, metadata},
        {"metadata is no hex", [&] { node.metadataHex = "0xzz"; }, "FormatException: "},
        {"code read fails", [&] { node.script("state_getStorage", NodeScript::error(-32000, "x"), 1); }, code},
        {"code absent", [&] { setAtHead(chain::kRuntimeCodeKey, std::nullopt); }, code},
        {"storage version read fails", [&] { scriptStorageVersionRead(NodeScript::error(-32000, "x")); },
         storageVersion},
        {"storage version absent", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, std::nullopt); },
         storageVersion},
        {"storage version empty", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x"); }, storageVersion},
        {"storage version of 5 bytes", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x0300000000"); },
         storageVersion},
        {"storage version 4", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x0400"); }, changed},
        // Every byte counts, little-endian: 03 01 is 259, not 3.
        {"storage version 259", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x0301"); }, changed},
        {"storage version 03 00 01", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x030001"); }, changed},
        {"storage version 03 00 00 01", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x03000001"); },
         changed},
        {"genesis hash absent", [&] { node.bestState().erase(zuvo::testing::systemBlockHashKey(0)); }, changed},
        {"another genesis", [&] { context.genesisHash = node.blockAt(1)->hash; }, changed},
        {"spec version upgraded", [&] { setVersionField("specVersion", 16); }, changed},
        {"transaction version upgraded", [&] { setVersionField("transactionVersion", 2); }, changed},
        {"other metadata", [&] { node.metadataHex = "0x6d657461"; }, changed},
        {"other code", [&] { setAtHead(chain::kRuntimeCodeKey, "0x0061736d02"); }, changed},
        {"spec version negative", [&] { setVersionField("specVersion", "-1"); }, "Bad state: Invalid RPC integer."},
        {"spec version absent", [&] { setVersionField("specVersion", std::nullopt); },
         "Bad state: Invalid RPC integer."},
        {"spec version above 2^31 - 1", [&] { setVersionField("specVersion", "2147483648"); },
         "Bad state: RPC integer exceeds the supported range."},
        {"spec version 2^32 + 15 is not narrowed to 15", [&] { setVersionField("specVersion", int64_t{4294967311}); },
         "Bad state: RPC integer exceeds the supported range."},
        {"phrase of another account", [] {}, account, kAddress, kOtherPhrase},
        {"the same key with another prefix", [] {}, account, zeroAddress},
    };
    // Each row starts from a fresh node and a fresh context. The lambdas capture by reference, so
    // the row that swaps the genesis hash writes into the context made just before it runs.
    for (const Case& c : cases) {
        reset();
        context = provenContext();
        c.change();
        const std::string text = outcome(c.address, c.phrase);
        // Only the start is compared, because the row with bad hex gives no more than the kind of
        // error. The other rows spell out the full sentence.
        EXPECT_TRUE(text.starts_with(c.outcome)) << c.what << ": " << text;
        EXPECT_EQ(node.count("system_accountNextIndex"), 0u) << c.what;
    }
}

// The counterpart of the refusals: identity is compared by value, so another spelling of the same
// number or hash must not block signing. Four bytes 03 00 00 00 still read as 3.
TEST_F(FinalizedHeadSigner, SignsWhenOnlyTheFormOfAValueDiffers) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"spec version as hex text", [&] { setVersionField("specVersion", "0xf"); }},
        {"spec version as decimal text", [&] { setVersionField("specVersion", "15"); }},
        {"storage version as one byte", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x03"); }},
        {"storage version as three bytes", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x030000"); }},
        {"storage version as four bytes", [&] { setAtHead(chain::kAiPredictionsStorageVersionKey, "0x03000000"); }},
        {"proven genesis in upper case without 0x",
         [&] {
             std::string upper = platform::hex::normalizeHash(node.genesisHash());
             // The cast to unsigned char matters because toupper is undefined for negative values,
             // which a plain char can hold.
             for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             context.genesisHash = " " + upper + " ";
         }},
    };
    for (const Case& c : cases) {
        reset();
        context = provenContext();
        c.change();
        EXPECT_EQ(outcome(), "signed") << c.what;
        // Exactly one nonce read here shows that the zero counts in the refusal tests come from
        // stopping early, not from a counter that misses the request.
        EXPECT_EQ(node.count("system_accountNextIndex"), 1u) << c.what;
    }
}

TEST_F(FinalizedHeadSigner, APhraseThatMakesNoKeyFailsWithoutThePhraseAndReadsNoNonce) {
    context = provenContext();
    // One word repeated twelve times, so a single search for it finds any part of the phrase that
    // leaks into the error text.
    const std::string text = outcome(kAddress, "panda panda panda panda panda panda panda panda panda panda panda panda");
    EXPECT_TRUE(text.starts_with("Invalid argument(s): ")) << text;
    EXPECT_EQ(text.find("panda"), std::string::npos) << text;
    EXPECT_EQ(node.count("system_accountNextIndex"), 0u);
}

TEST_F(FinalizedHeadSigner, TheFeeQueryShowsTheNodeOnlyAPlaceholderSignature) {
    context = provenContext();
    const SignedZuvoExtrinsic signed_ = sign();
    // Sets the premise: the original signature verifies, so the later finding that the priced
    // bytes do not verify says something about the swap.
    ASSERT_TRUE(zuvo::testing::hasValidSignature(signed_.bytes, node));

    // An empty fee means that no price is known, which is how unreadable replies and node errors
    // come back. Hex text counts as a number: 0x3e8 is 3 * 256 + 14 * 16 + 8 = 1000.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<BigInt> fee;
    } cases[] = {
        {"hex text", [&] { node.queryInfo = Map{{"partialFee", "0x3e8"}}; }, BigInt(1000)},
        {"a number", [&] { node.queryInfo = Map{{"partialFee", 12345}}; }, BigInt(12345)},
        {"text that is no number", [&] { node.queryInfo = Map{{"partialFee", "abc"}}; }, std::nullopt},
        {"no partialFee", [&] { node.queryInfo = Map{}; }, std::nullopt},
        {"an error reply", [&] { node.script("payment_queryInfo", NodeScript::error(-32000, "x")); }, std::nullopt},
    };
    for (const Case& c : cases) {
        // Clearing comes before the change, or it would wipe the script that the last row sets.
        // The emptied log lets each row count its own queries.
        node.clearScripts();
        node.clearLog();
        c.change();
        EXPECT_EQ(runTask(ZuvoExtrinsicSigner(provider, api, settings).estimateFee(signed_)), c.fee) << c.what;
        const auto queries = node.requestsFor("payment_queryInfo");
        ASSERT_EQ(queries.size(), 1u) << c.what;
        const auto priced = platform::hex::decode(queries[0].params.at(0).asString());
        EXPECT_EQ(queries[0].params.size(), 1u) << c.what;
        EXPECT_FALSE(zuvo::testing::hasValidSignature(priced, node)) << c.what;
        EXPECT_EQ(priced.size(), signed_.bytes.size()) << c.what;
        EXPECT_EQ(decodeSignedExtrinsic(priced).signature, chain::placeholderSignature()) << c.what;
    }

    // A negative fee is an error, not a price.
    node.clearScripts();
    // The error script of the last row had to be cleared first, or it would answer in place of
    // this map.
    node.queryInfo = Map{{"partialFee", "-5"}};
    try {
        runTask(ZuvoExtrinsicSigner(provider, api, settings).estimateFee(signed_));
        ADD_FAILURE() << "a negative fee was taken as a price";
    } catch (const platform::errors::StateError& e) {
        EXPECT_EQ(e.text(), "Bad state: The node reported a negative fee (-5).");
    }

    // Bytes without a signature where one belongs are not shown to the node at all.
    node.clearLog();
    SignedZuvoExtrinsic odd = signed_;
    // Ten bytes cannot hold a 64-byte signature, so there is nothing to replace. The estimate then
    // gives up without a request instead of sending the bytes as they are.
    odd.bytes.resize(10);
    EXPECT_EQ(runTask(ZuvoExtrinsicSigner(provider, api, settings).estimateFee(odd)), std::nullopt);
    EXPECT_EQ(node.count("payment_queryInfo"), 0u);
}

} // namespace
