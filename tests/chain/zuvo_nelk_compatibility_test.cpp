// The runtime compatibility guard against the test node: identity, fee RPC, metadata, and the
// order and texts of its failures.
#include "chain/zuvo_nelk_compatibility.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"
#include "support/metadata/metadata_builder.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using namespace zuvo;
using chain::ZuvoNelkCompatibilityException;
using chain::ZuvoNelkRuntimeGuard;
using platform::json::List;
using platform::json::Map;
using platform::json::Value;
using zuvo::testing::metadata::MetadataBuilder;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;

// Runs the runtime guard against a test node that at first matches the approved settings, then
// breaks one thing or several and compares the resulting message. The guard reads the finalized
// head, sends six more requests, and judges the replies in a fixed order: shapes, numbers, network
// identity, fee RPC, metadata. Changes to the node and its scripts last for the rest of a test
// unless undone, so later steps often build on earlier ones. The tests at the end skip the node
// and hand metadata bytes straight to inspectMetadata().
std::string _upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The approved genesis hash is taken from the node itself and the digest from the same metadata
// source the node serves, so an untouched fixture passes. Any failure therefore comes from what
// the test changed.
class RuntimeGuard : public ::testing::Test {
protected:
    void SetUp() override {
        node.metadataHex = platform::hex::encode(zuvo::testing::metadata::zuvoRuntimeMetadata());
        settings = platform::settings::builtIn();
        settings.approvedGenesisHash = node.genesisHash();
        settings.approvedMetadataSha256 = zuvo::testing::metadata::zuvoRuntimeMetadataSha256();
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
    }
    // One test closes the provider itself, so this can be the second close of the same provider.
    void TearDown() override { runTask(provider->close()); }

    // Each call builds a new guard from the current settings, so a test may edit the settings
    // between two calls and see the effect.
    chain::ZuvoNelkCompatibilitySnapshot verify() { return runTask(ZuvoNelkRuntimeGuard(provider, settings).verify()); }

    /// The message of the guard's failure, or "passed".
    std::string outcome() {
        // Only the guard's own exception becomes text. Transport and hex errors pass through, so
        // tests about those call verify() directly.
        try {
            verify();
            return "passed";
        } catch (const ZuvoNelkCompatibilityException& e) {
            return e.message();
        }
    }

    // An empty optional removes the field, while Value(nullptr) keeps it as JSON null. Both forms
    // are tried, and the change stays until the field is set again.
    void setVersionField(const std::string& key, std::optional<Value> value) {
        Map version = node.runtimeVersion.asMap();
        if (value) version.set(key, *value);
        else version.erase(key);
        node.runtimeVersion = std::move(version);
    }
    void setProperty(const std::string& key, std::optional<Value> value) {
        Map properties = node.properties.asMap();
        if (value) properties.set(key, *value);
        else properties.erase(key);
        node.properties = std::move(properties);
    }

    // Members are destroyed in reverse order, so the node, declared first, outlives the provider
    // that is connected to it.
    TestNode node;
    platform::settings::Settings settings;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
};

TEST_F(RuntimeGuard, PassesOnTheRuntimeItWasBuiltForAndReadsAtTheFinalizedHead) {
    const auto snapshot = verify();
    const std::string head = node.finalizedHead().hash;
    EXPECT_EQ(snapshot.finalizedHead, head);
    EXPECT_EQ(snapshot.identity.chain, "ZUVO");
    EXPECT_EQ(snapshot.identity.genesisHash, node.genesisHash());
    EXPECT_EQ(snapshot.identity.specName, "zuvo");
    EXPECT_EQ(snapshot.identity.specVersion, 15);
    EXPECT_EQ(snapshot.identity.transactionVersion, 1);
    EXPECT_EQ(snapshot.identity.tokenSymbol, "ZUVK");
    EXPECT_EQ(snapshot.identity.tokenDecimals, 18);
    EXPECT_EQ(snapshot.identity.ss58Format, 42);
    EXPECT_EQ(snapshot.surface.metadataSha256, zuvo::testing::metadata::zuvoRuntimeMetadataSha256());

    // The head first, then the six reads; version and metadata at the head, genesis as block 0.
    const auto& log = node.requests();
    // An assertion and not an expectation, because the lines below index into the log.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].method, "chain_getFinalizedHead");
    std::vector<std::string> rest;
    for (size_t i = 1; i < log.size(); ++i) rest.push_back(log[i].method);
    // This is the order of sending, not of reporting: system_chain goes out before the runtime
    // version is asked for, yet a bad runtime version is reported first.
    EXPECT_EQ(rest, (std::vector<std::string>{"system_chain", "chain_getBlockHash", "state_getRuntimeVersion",
                                              "system_properties", "state_getMetadata", "rpc_methods"}));
    // Both reads name the head returned in the snapshot, so version and metadata describe the same
    // block even if an upgrade lands between the requests.
    EXPECT_EQ(node.requestsFor("state_getRuntimeVersion").at(0).params, (List{head}));
    EXPECT_EQ(node.requestsFor("state_getMetadata").at(0).params, (List{head}));
    EXPECT_EQ(node.requestsFor("chain_getBlockHash").at(0).params, (List{0}));
}

TEST_F(RuntimeGuard, ComparesGenesisHashesIgnoringCaseBlanksAndPrefix) {
    const std::string genesis = node.genesisHash();
    // Drops the leading 0x, leaving the 64 digits.
    const std::string bare = genesis.substr(2);
    struct Case {
        // Either side may be the untidy one: three rows vary what the node sends and the last
        // varies the approved setting.
        std::string nodeSends, approved;
    } cases[] = {
        {_upper(bare), genesis},
        {"  " + genesis + "\n", genesis},
        {bare, genesis},
        {genesis, " 0X" + _upper(bare) + " "},
    };
    for (const Case& c : cases) {
        settings.approvedGenesisHash = c.approved;
        // Drops the previous row's scripted hash, so that it cannot answer for this row.
        node.clearScripts();
        node.script("chain_getBlockHash", NodeScript::reply(c.nodeSends));
        EXPECT_EQ(outcome(), "passed") << c.nodeSends << " / " << c.approved;
    }
    // A mismatch names the hash exactly as the node sent it.
    node.clearScripts();
    // Well formed once trimmed, so it fails as a different network and not as an invalid response.
    // The blank and the capital X must survive into the message.
    const std::string other = " 0X" + std::string(64, 'A');
    node.script("chain_getBlockHash", NodeScript::reply(other));
    EXPECT_EQ(outcome(), "the connected network is unsupported (genesis=" + other + ").");
}

TEST_F(RuntimeGuard, NamesEveryIdentityMismatchInOneMessage) {
    setVersionField("specVersion", 16);
    // The property is called ss58Format, but the mismatch text lists it as ss58Prefix.
    setProperty("ss58Format", 0);
    EXPECT_EQ(outcome(), "the connected network is unsupported (specVersion=16, ss58Prefix=0).");

    // From here the changes add to the two above. Several values differ only in letter case: names
    // and symbols are compared exactly, unlike hashes.
    node.chainName = "zuvo";
    node.script("chain_getBlockHash", NodeScript::reply("0x" + std::string(64, '0')));
    setVersionField("specName", "Zuvo");
    setVersionField("transactionVersion", 2);
    setProperty("tokenSymbol", "zuvk");
    setProperty("tokenDecimals", 12);
    // The items follow the guard's own order, not the order of the edits, and specVersion and
    // ss58Prefix still show the values set at the start.
    EXPECT_EQ(outcome(), "the connected network is unsupported (chain=zuvo, genesis=0x" + std::string(64, '0') +
                             ", specName=Zuvo, specVersion=16, transactionVersion=2, tokenSymbol=zuvk, "
                             "tokenDecimals=12, ss58Prefix=0).");
}

TEST_F(RuntimeGuard, EachNumberOfTheIdentityMustBeExactNotMerelyAtLeastOrAtMost) {
    struct Case {
        bool version;  // a runtime-version field, else a chain property
        const char* key;
        // The name used in the message, kept apart from the key because the two differ for the
        // address format.
        const char* item;
        int64_t expected;
    } cases[] = {
        {true, "specVersion", "specVersion", 15},
        {true, "transactionVersion", "transactionVersion", 1},
        {false, "tokenDecimals", "tokenDecimals", 18},
        {false, "ss58Format", "ss58Prefix", 42},
    };
    for (const Case& c : cases) {
        // The expected value comes last, so each row leaves its field correct for the next one.
        // For specVersion the values are 14, 16 and 15; the first two must each be the only item
        // in the message.
        for (const int64_t value : {c.expected - 1, c.expected + 1, c.expected}) {
            SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(value));
            if (c.version) setVersionField(c.key, Value(value));
            else setProperty(c.key, Value(value));
            EXPECT_EQ(outcome(), value == c.expected ? std::string("passed")
                                                     : "the connected network is unsupported (" + std::string(c.item) +
                                                           "=" + std::to_string(value) + ").");
        }
    }
}

TEST_F(RuntimeGuard, ReadsRpcIntegersWithoutNarrowingThem) {
    // Two kinds of failure are told apart: this text means no usable number could be read, while
    // the mismatch text means a number was read and is not 15.
    const std::string invalid = "specVersion is missing or invalid.";
    const auto mismatch = [](const std::string& n) { return "the connected network is unsupported (specVersion=" + n + ")."; };
    struct Case {
        const char* what;
        // Text is limited to 2^31 - 1: 2147483647 is read and then refused as a mismatch, and one
        // more is already invalid. For the JSON integer 2^32 + 15, keeping only the low 32 bits
        // would leave 15 and wrongly pass. The signer differs here and rejects that same integer
        // as out of range.
        std::optional<Value> value;
        std::string outcome;
    } cases[] = {
        {"integer", Value(15), "passed"},
        {"decimal text", Value("15"), "passed"},
        {"hex text", Value("0xf"), "passed"},
        {"hex text, upper-case digits", Value("0xF"), "passed"},
        {"largest text", Value("2147483647"), mismatch("2147483647")},
        {"text above 2^31 - 1", Value("2147483648"), invalid},
        {"hex text above 2^31 - 1", Value("0x80000000"), invalid},
        {"negative text", Value("-1"), invalid},
        {"empty text", Value(""), invalid},
        {"prefix alone", Value("0x"), invalid},
        {"not a number", Value("fifteen"), invalid},
        {"real number", Value(15.5), invalid},
        {"boolean", Value(true), invalid},
        {"absent", std::nullopt, invalid},
        {"null", Value(nullptr), invalid},
        // A JSON integer is taken as it is, with no range test and never cut to 32 bits.
        {"integer 2^32 + 15", Value(int64_t{4294967311}), mismatch("4294967311")},
        {"negative integer", Value(-1), mismatch("-1")},
    };
    for (const Case& c : cases) {
        setVersionField("specVersion", c.value);
        EXPECT_EQ(outcome(), c.outcome) << c.what;
    }

    // A JSON real number with no fraction is still no integer: its text is "15.0". The value
    // tree would write 15.0 as 15, so the node sends this reply as text.
    setVersionField("specVersion", Value(15));
    // Starts from the node's own reply, so the spelling of this one number is the only thing that
    // changes.
    std::string text = platform::json::toCompact(node.runtimeVersion);
    const std::string integral = "\"specVersion\":15";
    // Without a match, find gives npos and the replace below would throw, hiding the real cause.
    ASSERT_NE(text.find(integral), std::string::npos) << text;
    text.replace(text.find(integral), integral.size(), "\"specVersion\":15.0");
    // The 1 limits the script to a single request, so the second outcome() gets the normal reply.
    // Its success shows that the rest of the version map was not the problem.
    node.script("state_getRuntimeVersion", NodeScript::replyText(text), 1);
    EXPECT_EQ(outcome(), invalid) << "real number 15.0";
    EXPECT_EQ(outcome(), "passed") << "after it, the integer 15";
}

TEST_F(RuntimeGuard, UnwrapsSingleElementPropertyListsExceptForTheAddressFormat) {
    setProperty("tokenSymbol", List{"ZUVK"});
    setProperty("tokenDecimals", List{18});
    EXPECT_EQ(outcome(), "passed");

    // Two entries are refused even though they agree; the guard does not simply take the first.
    setProperty("tokenDecimals", List{18, 18});
    EXPECT_EQ(outcome(), "tokenDecimals is missing or invalid.");
    // The list is opened first and the text read afterwards: 0x12 is 16 + 2 = 18.
    setProperty("tokenDecimals", List{"0x12"});
    EXPECT_EQ(outcome(), "passed");

    setProperty("ss58Format", List{42});
    EXPECT_EQ(outcome(), "ss58Format is missing or invalid.");
    // Put back to a plain number, or the malformed address format would be reported before the
    // missing symbol.
    setProperty("ss58Format", 42);

    // A missing symbol is treated as empty text. It therefore shows up as a network mismatch,
    // unlike a missing number, which is reported as invalid.
    setProperty("tokenSymbol", std::nullopt);
    EXPECT_EQ(outcome(), "the connected network is unsupported (tokenSymbol=).");
}

TEST_F(RuntimeGuard, NamesTheReadThatCameBackInvalid) {
    // An error reply and a reply of the wrong type give the same text, so the message says which
    // read failed but not how. The block hash alone carries its argument, 0.
    struct Case {
        const char* method;
        NodeScript how;
        const char* message;
    } cases[] = {
        {"chain_getFinalizedHead", NodeScript::error(-32000, "busy"), "chain_getFinalizedHead returned an invalid response."},
        {"chain_getFinalizedHead", NodeScript::reply(nullptr), "chain_getFinalizedHead returned an invalid response."},
        {"state_getRuntimeVersion", NodeScript::reply(List{}), "state_getRuntimeVersion returned an invalid response."},
        {"system_properties", NodeScript::reply("ZUVK"), "system_properties returned an invalid response."},
        {"system_chain", NodeScript::reply(7), "system_chain returned an invalid response."},
        {"chain_getBlockHash", NodeScript::reply(nullptr), "chain_getBlockHash(0) returned an invalid response."},
        {"rpc_methods", NodeScript::error(-32601, "no"), "rpc_methods returned an invalid response."},
        {"state_getMetadata", NodeScript::reply(Map{}), "state_getMetadata returned an invalid response."},
    };
    for (const Case& c : cases) {
        // Leaves only this row's read broken. A script kept from an earlier row could fail first
        // and name another method.
        node.clearScripts();
        node.script(c.method, c.how);
        EXPECT_EQ(outcome(), c.message) << c.method;
    }
}

TEST_F(RuntimeGuard, ReportsFailuresInItsFixedOrder) {
    const auto noFeeRpc = [&] {
        // A well-formed reply that merely lacks payment_queryInfo, so it tests the missing method
        // and not an invalid response.
        node.script("rpc_methods", NodeScript::reply(Map{{"methods", List{"system_chain", "author_submitExtrinsic"}}}));
    };
    // Shapes: the runtime version before the properties, both before the chain name.
    node.script("state_getRuntimeVersion", NodeScript::error(1, "x"));
    node.script("system_properties", NodeScript::error(1, "x"));
    node.script("system_chain", NodeScript::error(1, "x"));
    // All three reads fail at once, so the text shows which one the guard judges first.
    EXPECT_EQ(outcome(), "state_getRuntimeVersion returned an invalid response.");
    node.clearScripts();

    // A malformed number before any identity mismatch.
    node.chainName = "Other";
    // The wrong chain name is still in place, so this shows that an unreadable number hides the
    // mismatch.
    setVersionField("transactionVersion", "-1");
    EXPECT_EQ(outcome(), "transactionVersion is missing or invalid.");
    // With the number repaired, the chain name is the one mismatch left for the next step.
    setVersionField("transactionVersion", 1);

    // The network before the fee RPC.
    noFeeRpc();
    // The node lacks the fee method as well by now, but only the network is named.
    EXPECT_EQ(outcome(), "the connected network is unsupported (chain=Other).");
    node.chainName = "ZUVO";

    // The fee RPC before the metadata.
    node.metadataHex = "0x123";
    // The scripted method list is still active and the chain name is right again, so the broken
    // metadata and the missing fee method compete, and the fee method wins.
    EXPECT_EQ(outcome(), "the node does not expose the required payment_queryInfo fee RPC.");
    node.clearScripts();
    // A text instead of a list counts as not exposing the method, even though the text is the
    // method's name.
    node.script("rpc_methods", NodeScript::reply(Map{{"methods", "payment_queryInfo"}}));
    EXPECT_EQ(outcome(), "the node does not expose the required payment_queryInfo fee RPC.");
}

TEST_F(RuntimeGuard, GivesTheMetadataFailureTexts) {
    const auto hexOf = [](const platform::metadata::Bytes& b) { return platform::hex::encode(b); };
    const std::string good = node.metadataHex;
    // Kept aside because the settings field is overwritten further down.
    const std::string goodDigest = settings.approvedMetadataSha256;
    MetadataBuilder v15 = MetadataBuilder::zuvoRuntime();
    // Decodable V14 metadata that lacks a pallet the wallet reads from. The digest is judged
    // before the pallets, so the message speaks of stale metadata and not of the absent pallet.
    const auto staleBytes = MetadataBuilder::zuvoRuntime().removePallet("Session").bytes();

    struct Case {
        // Three hex digits make no whole number of bytes, so 0x123 fails before decoding. A single
        // extra zero byte after good metadata also fails, since the decoder must use up all its
        // input. The last two rows spell the same bytes differently and so keep the same digest.
        std::string hex;
        std::string message;
    } cases[] = {
        {"0x123", "metadata hex is malformed."},
        {"0x", "metadata cannot be decoded with the supported V14 decoder."},
        {"0x00", "metadata cannot be decoded with the supported V14 decoder."},
        {good + "00", "metadata cannot be decoded with the supported V14 decoder."},
        {hexOf(v15.bytes(15)), "metadata V15 is unsupported; expected V14."},
        {hexOf(staleBytes),
         "metadata is stale or unreviewed (sha256=" + platform::hex::encodeBare(platform::crypto::sha256(staleBytes)) +
             ")."},
        {good.substr(2), "passed"},          // without "0x"
        {"0x" + _upper(good.substr(2)), "passed"},
    };
    for (const Case& c : cases) {
        node.metadataHex = c.hex;
        // The label is cut to 40 characters because the full metadata hex would swamp the test
        // output.
        EXPECT_EQ(outcome(), c.message) << c.hex.substr(0, 40);
    }

    // The pinned digest compares as a hash.
    node.metadataHex = good;
    settings.approvedMetadataSha256 = " 0x" + _upper(goodDigest);
    EXPECT_EQ(outcome(), "passed");

    // A character that is no hex digit is the hex decoder's own error, not the guard's.
    for (const std::string& bad : {std::string("0xzz"), std::string("0x0x12")}) {
        node.metadataHex = bad;
        try {
            verify();
            ADD_FAILURE() << bad << " passed";
        } catch (const ZuvoNelkCompatibilityException& e) {
            ADD_FAILURE() << bad << ": " << e.text();
        } catch (const platform::errors::FormatError& e) {
            // The text must hold the input with its prefix, not just the digits left after
            // stripping.
            EXPECT_NE(e.message().find(bad), std::string::npos) << e.message();
        }
    }
}

TEST_F(RuntimeGuard, PassesTransportFailuresThroughUnchanged) {
    runTask(provider->close());
    // This check would also accept a type derived from StateError, so the block below rules out
    // the guard's own exception separately.
    EXPECT_THROW(verify(), platform::errors::StateError);
    try {
        verify();
    } catch (const ZuvoNelkCompatibilityException&) {
        // Reading a lost connection as incompatibility would tell the user that the network is
        // wrong when it was simply not reached.
        ADD_FAILURE() << "a closed client read as an incompatible node";
    } catch (const platform::errors::Error&) {
    }
}

// --- The metadata surface on blobs and real metadata --------------------------------------------

std::string _inspect(const platform::metadata::Bytes& bytes) {
    try {
        // The digest is computed from the bytes under test, so altered metadata is not turned away
        // as stale and the rules on pallets, calls and storage get their turn.
        const auto digest = platform::hex::encodeBare(platform::crypto::sha256(bytes));
        const auto surface = ZuvoNelkRuntimeGuard::inspectMetadata(bytes, digest);
        EXPECT_EQ(surface.metadataSha256, digest);
        return "passed";
    } catch (const ZuvoNelkCompatibilityException& e) {
        return e.message();
    }
}

TEST(RuntimeGuardSurface, TheTestRuntimeMetadataPassesEveryRule) {
    EXPECT_EQ(_inspect(zuvo::testing::metadata::zuvoRuntimeMetadata()), "passed");
    // Here the digest comes from the helper that also fills the approved setting, which checks
    // that helper against the metadata it stands for.
    EXPECT_EQ(ZuvoNelkRuntimeGuard::inspectMetadata(zuvo::testing::metadata::zuvoRuntimeMetadata(),
                                                    zuvo::testing::metadata::zuvoRuntimeMetadataSha256())
                  .metadataSha256,
              zuvo::testing::metadata::zuvoRuntimeMetadataSha256());
}

TEST(RuntimeGuardSurface, NamesTheFirstPalletThatLacksWhatTheWalletNeeds) {
    // The rules treat calls and storage differently: a needed pallet without calls is reported as
    // absent, but one without storage is reported as missing its entries. The rule on call
    // encoding covers pallets whose calls the wallet does not use.
    struct Case {
        const char* what;
        std::function<void(MetadataBuilder&)> change;
        std::string message;
    } cases[] = {
        {"calls as a composite", [](MetadataBuilder& b) { b.pallet("Staking").callsAsComposite = true; },
         "Staking calls are not encoded as a SCALE variant."},
        {"composite calls of a pallet the wallet does not need",
         [](MetadataBuilder& b) { b.pallet("Session").callsAsComposite = true; },
         "Session calls are not encoded as a SCALE variant."},
        {"pallet without calls", [](MetadataBuilder& b) { b.pallet("Nfts").calls.reset(); },
         "required Nfts pallet is absent from metadata."},
        {"pallet gone", [](MetadataBuilder& b) { b.removePallet("SecurityBudget"); },
         "required SecurityBudget pallet is absent from metadata."},
        {"storage pallet gone", [](MetadataBuilder& b) { b.removePallet("TransactionPayment"); },
         "required TransactionPayment pallet is absent from metadata."},
        {"only the first pallet counts",
         [](MetadataBuilder& b) {
             // Two pallets are broken, and the message names Balances alone: checking stops at the
             // first pallet with a gap, but lists every missing name within it.
             b.removeCall("Balances", "transfer_keep_alive");
             b.removeCall("Staking", "unbond");
         },
         "Balances is missing required call entries: transfer_keep_alive."},
        {"missing names sorted",
         [](MetadataBuilder& b) {
             // Removed in reverse alphabetical order, so the sorted message cannot come from the
             // order of removal.
             b.removeStorage("Staking", "Validators");
             b.removeStorage("Staking", "Bonded");
         },
         "Staking is missing required storage entries: Bonded, Validators."},
        {"missing names sorted, not in the wallet's own order",
         [](MetadataBuilder& b) {
             b.removeStorage("Staking", "ValidatorCount");
             b.removeStorage("Staking", "Bonded");
         },
         "Staking is missing required storage entries: Bonded, ValidatorCount."},
        {"calls before storage",
         [](MetadataBuilder& b) {
             // The storage gap is made first and sits in another pallet, yet the call gap is
             // reported. Calls are checked for all needed pallets before any storage.
             b.removeStorage("System", "Events");
             b.removeCall("ZuvoNelkAssetAllocator", "mint_item");
         },
         "ZuvoNelkAssetAllocator is missing required call entries: mint_item."},
        {"pallet without storage", [](MetadataBuilder& b) { b.pallet("Session").storage.reset(); },
         "Session is missing required storage entries: Validators."},
        {"names match exactly", [](MetadataBuilder& b) { b.pallet("Nfts").calls->at(3).name = "Set_price"; },
         "Nfts is missing required call entries: set_price."},
    };
    for (const Case& c : cases) {
        // Each row changes a new copy, so one row's gaps cannot show up in the next row's message.
        MetadataBuilder b = MetadataBuilder::zuvoRuntime();
        c.change(b);
        EXPECT_EQ(_inspect(b.bytes()), c.message) << c.what;
    }
}

TEST(RuntimeGuardSurface, RealMetadataOfAnotherChainFailsAtTheFirstMissingPallet) {
    const auto kusama =
        zuvo::testing::readFileBytes(zuvo::testing::sharedDir() / "fixtures" / "metadata" / "kusama-v14.scale");
    // Genuine metadata decodes well and matches its own digest, so it gets as far as the pallet
    // rules and stops at the first one it cannot meet.
    EXPECT_EQ(_inspect(kusama), "required AiPredictions pallet is absent from metadata.");
    const auto v15 = zuvo::testing::readFileBytes(zuvo::testing::sharedDir() / "fixtures" / "metadata" / "kusama-v15.scale");
    // The same pallet would be missing here too, but the version is judged first.
    EXPECT_EQ(_inspect(v15), "metadata V15 is unsupported; expected V14.");
}

} // namespace
