// The runtime context probe: health, runtime code and AiPredictions storage version at the
// guard's finalized head, in that order.
#include "chain/nelk/nelk_runtime_context_probe.h"
#include "chain/zuvo_nelk_compatibility.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "support/metadata/metadata_builder.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvo;
using chain::NelkRuntimeContextProbe;
using platform::json::Map;
using platform::json::Value;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;

// The content is free to change, because reset() computes the approved digest from these same
// bytes.
const std::vector<uint8_t> kCode{0x00, 0x61, 0x73, 0x6d, 0x01, 0x02, 0x03};

// Starts from a node and settings that pass, so a test changes one fact and compares the text of
// outcome().
class ContextProbe : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
    }
    void TearDown() override { runTask(provider->close()); }

    /// The node and the settings of a runtime that passes.
    void reset() {
        // Scripted replies go first, so that a failure scripted by one case does not reach the
        // next. The chain name is not restored here, so a change to it belongs in a test of its
        // own.
        node.clearScripts();
        node.health = Map{{"peers", 1}, {"isSyncing", false}, {"shouldHavePeers", true}};
        // The served metadata and the digest approved below come from the same builder and have to
        // change together.
        node.metadataHex = platform::hex::encode(zuvo::testing::metadata::zuvoRuntimeMetadata());
        settings = platform::settings::builtIn();
        settings.approvedGenesisHash = node.genesisHash();
        settings.approvedMetadataSha256 = zuvo::testing::metadata::zuvoRuntimeMetadataSha256();
        // The approved digest is written without 0x, unlike the code served by the node.
        settings.approvedRuntimeCodeSha256 = platform::hex::encodeBare(platform::crypto::sha256(kCode));
        setCode(platform::hex::encode(kCode));
        // Two bytes with the low one first: 03 00 is 3 + 0 * 256 = 3, the version that passes.
        setStorageVersion("0x0300");
    }

    /// Values at the finalized head only: the probe must read there.
    void setCode(std::optional<std::string> hex) { setAtHead(chain::kRuntimeCodeKey, std::move(hex)); }
    void setStorageVersion(std::optional<std::string> hex) {
        setAtHead(chain::kAiPredictionsStorageVersionKey, std::move(hex));
    }
    // No value means the key is erased, so the node has nothing to return for it; this differs
    // from "0x", which is a value with no bytes.
    void setAtHead(const std::string& key, std::optional<std::string> hex) {
        if (hex) node.finalizedState()[key] = *hex;
        else node.finalizedState().erase(key);
        // Removed from the best state so that a value left there cannot answer in place of the
        // finalized one.
        node.bestState().erase(key);
    }

    /// "passed", or the failure's text form.
    std::string outcome() {
        // Only the platform's own error type becomes text. An exception of another type leaves
        // this method and fails the test.
        try {
            // A new probe is built for each call, after the case has changed the node or the
            // settings.
            runTask(NelkRuntimeContextProbe(provider, settings).verify());
            return "passed";
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }

    TestNode node;
    platform::settings::Settings settings;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
};

// Checks both the facts returned and the requests that reached the node, since right values alone
// would not show at which block they were read.
TEST_F(ContextProbe, ProvesTheContextAtTheGuardsFinalizedHead) {
    const chain::ZuvoSigningContext context = runTask(NelkRuntimeContextProbe(provider, settings).verify());
    EXPECT_EQ(context.genesisHash, node.genesisHash());
    EXPECT_EQ(context.specVersion, 15);
    EXPECT_EQ(context.transactionVersion, 1);
    EXPECT_EQ(context.metadataSha256, zuvo::testing::metadata::zuvoRuntimeMetadataSha256());
    EXPECT_EQ(context.runtimeCodeSha256, settings.approvedRuntimeCodeSha256);
    EXPECT_EQ(context.aiStorageVersion, 3);

    const std::string head = node.finalizedHead().hash;
    const auto reads = node.requestsFor("state_getStorage");
    // Stops the test if the count is off, because the next lines index both reads.
    ASSERT_EQ(reads.size(), 2u);
    // The key is written out here, not taken from the constant, so a wrong constant shows up. The
    // code is read before the version, both at the finalized head.
    EXPECT_EQ(reads[0].params, (platform::json::List{"0x3a636f6465", head}));
    EXPECT_EQ(reads[1].params, (platform::json::List{chain::kAiPredictionsStorageVersionKey, head}));
    EXPECT_EQ(node.requestsFor("system_health").at(0).params, platform::json::List{});
}

TEST_F(ContextProbe, StorageKeysAreTheWellKnownOnes) {
    namespace crypto = platform::crypto;
    // This key is the plain bytes of the name, with no hashing: 3a 63 6f 64 65.
    EXPECT_EQ(chain::kRuntimeCodeKey, platform::hex::encode(crypto::bytesOf(":code")));
    const auto pallet = crypto::twox128(crypto::bytesOf("AiPredictions"));
    const auto suffix = crypto::twox128(crypto::bytesOf(":__STORAGE_VERSION__:"));
    // Each twox128 hash is 16 bytes, so the key is 0x followed by 32 + 32 hex digits. The second
    // half is encoded bare, or a second 0x would land in the middle.
    EXPECT_EQ(chain::kAiPredictionsStorageVersionKey,
              platform::hex::encode(pallet) + platform::hex::encodeBare(suffix));
}

TEST_F(ContextProbe, OnlyTheJsonValueTrueMeansSyncing) {
    const std::string syncing = "Bad state: ZUVO endpoint is still syncing.";
    struct Case {
        const char* what;
        // No value means the field is left out of the health reply altogether.
        std::optional<Value> isSyncing;
        std::string outcome;
    } cases[] = {
        {"false", Value(false), "passed"},
        {"absent", std::nullopt, "passed"},
        {"the text true", Value("true"), "passed"},
        {"the number 1", Value(1), "passed"},
        {"true", Value(true), syncing},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so the absent case does not inherit the field from the one
        // before.
        Map health{{"peers", 3}};
        if (c.isSyncing) health.set("isSyncing", *c.isSyncing);
        node.health = health;
        EXPECT_EQ(outcome(), c.outcome) << c.what;
    }
}

TEST_F(ContextProbe, GivesTheFailureOfEachFact) {
    const std::string wrongCode = "Bad state: The deployed runtime code is not the approved NELK code.";
    const std::string gate = "Bad state: The AI storage-version preservation gate failed.";
    struct Case {
        const char* what;
        // Runs after reset(), so it changes a setup that passes. The version cases pin the
        // encoding: exactly two bytes, low byte first. 0x0301 is 3 + 1 * 256 = 259 and 0x0003 is 0
        // + 3 * 256 = 768, and both fail. One or four bytes fail too, even where the number would
        // be 3, while a missing 0x does not matter.
        std::function<void()> change;
        std::string outcome;
    } cases[] = {
        {"health error", [&] { node.script("system_health", NodeScript::error(-32000, "down")); },
         "Bad state: ZUVO endpoint health is unavailable."},
        {"health not an object", [&] { node.health = platform::json::List{}; },
         "Bad state: ZUVO endpoint health is unavailable."},
        {"code absent", [&] { setCode(std::nullopt); }, "Bad state: The runtime code is unavailable."},
        {"code empty", [&] { setCode("0x"); }, wrongCode},
        {"other code", [&] { setCode("0x0061736d09"); }, wrongCode},
        {"code digest pinned in upper case", [&] { settings.approvedRuntimeCodeSha256 = "AB" + std::string(62, '0'); },
         wrongCode},
        {"version absent", [&] { setStorageVersion(std::nullopt); }, "Bad state: The AI storage version is unavailable."},
        {"version as one byte", [&] { setStorageVersion("0x03"); }, gate},
        {"version as four bytes", [&] { setStorageVersion("0x03000000"); }, gate},
        {"version 4", [&] { setStorageVersion("0x0400"); }, gate},
        {"version 259 (03 01)", [&] { setStorageVersion("0x0301"); }, gate},
        {"version 768 (00 03)", [&] { setStorageVersion("0x0003"); }, gate},
        {"version without 0x", [&] { setStorageVersion("0300"); }, "passed"},
        // Syncing is reported even when the code is wrong too.
        {"syncing and wrong code",
         [&] {
             // The whole health reply is replaced, and syncing ends the probe before the code is
             // judged.
             node.health = Map{{"isSyncing", true}};
             setCode("0x01");
         },
         "Bad state: ZUVO endpoint is still syncing."},
        {"wrong code and wrong version",
         [&] {
             // With two facts wrong, the one checked first gives the text: the code comes before
             // the version.
             setCode("0x01");
             setStorageVersion("0x0400");
         },
         wrongCode},
    };
    for (const Case& c : cases) {
        // Undoes the change of the case before, including changes to the settings, so the order of
        // the rows does not matter.
        reset();
        c.change();
        EXPECT_EQ(outcome(), c.outcome) << c.what;
    }
}

TEST_F(ContextProbe, CodeThatIsNotHexIsTheHexDecodersError) {
    // The decoder's error passes through unchanged, with the bad text in it, and is not turned
    // into the message for absent or unapproved code.
    setCode("0xnot-hex!");
    EXPECT_EQ(outcome(), "FormatException: Invalid hex text: 0xnot-hex!");
}

TEST_F(ContextProbe, AGuardFailureEndsTheProbeBeforeItsOwnReads) {
    // The guard rejects this name, so the probe gets no finalized head to read at.
    node.chainName = "Elsewhere";
    EXPECT_EQ(outcome(), "ZUVO NELK compatibility check failed: the connected network is unsupported (chain=Elsewhere).");
    // Health is the probe's first read of its own, so a count of zero shows that it stopped at the
    // guard.
    EXPECT_EQ(node.count("system_health"), 0u);
    EXPECT_EQ(node.count("state_getStorage"), 0u);
}

} // namespace
