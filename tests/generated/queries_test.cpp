// The API root and the storage getters against the loopback test node. Keys in the node's state
// are literal hex worked out apart from the production key builder.
#include "generated/zuvo/zuvo/zuvo.h"
#include "generated_test_support.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/rpc/websocket_rpc_client.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace queries_test {

namespace {
using namespace zuvo;
using generated::zuvo::BlockHash;
using generated::zuvo::Zuvo;
using generated::testing::u128Hex;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;
namespace engine = generated::engine;
namespace json = platform::json;
namespace hex = platform::hex;
namespace rpc = platform::rpc;
namespace scale = platform::scale;
using ::testing::HasSubstr;

// The limit handed to runTask for each awaited call, in milliseconds, so that a reply that does
// not come fails the test instead of hanging it.
constexpr int kLimitMs = 5000;
// The bytes 01 to 20 in order, so that a swapped or shifted byte in a key or a decoded account
// shows up in the comparison.
const std::string kAccountHex = "0x0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";

// Keys of the fixtures.
const char* kNumberKey = "0x26aa394eea5630e07c48ae0c9558cef702a5c1b19ab7a04f536c519aca4983ac";
// Shares its first 16 bytes with kNumberKey: they are the hash of the pallet name, and the 16
// bytes after them are the hash of the entry name.
const char* kEventsKey = "0x26aa394eea5630e07c48ae0c9558cef780d41e5e16056765bc8461851072c9d7";
// The 32-byte prefix, then a 16-byte hash of the account, then the account itself.
const char* kAccountKey =
    "0x26aa394eea5630e07c48ae0c9558cef7b99d880ec681799c0cf30e8886371da92dccd599abfe1920a1cff8a735823143"
    "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
const char* kValidatorsKey = "0xcec5070d609dd3497f72bde07fc96ba088dcde934c658227ee1dfafcd6e16903";
// Each of the two keys, 1 and 2, follows the prefix as a 16-byte hash and its four little-endian
// bytes.
const char* kItemPriceKey =
    "0xe8d49389c2e23e152fdd6364daadd2ccc511ab074e20ca22b72ba80e3d16217fd82c12285b5d4551f88e8f6e7eb52b8101000000"
    "754faa9acf0378f8c3543d9f132d85bc02000000";
// This entry uses the shorter hasher, so 8 bytes of hash stand before the era 05000000. The key
// below ends in the same 12 bytes, since only the entry name differs.
const char* kEraLiability5Key =
    "0x32122bcae63df548ce8d9a614862949020393899cceb8aa0a240b43b36426b0339b9d2792f8bd4c305000000";
const char* kExpiredEras5Key =
    "0x32122bcae63df548ce8d9a614862949031df6ad9c2839f89b8eaf776c272e8d439b9d2792f8bd4c305000000";

engine::FixedBytes<32> account() {
    return engine::FixedBytes<32>(hex::decode(kAccountHex));
}

// The copy is bounded by the decoded text and not by the array, so the text must be a block hash
// of the array's size, as the node's own hashes are here.
BlockHash blockHashOf(const std::string& text) {
    BlockHash out{};
    const auto bytes = hex::decode(text);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The order of the members matters: the client needs the node's address and api needs the client,
// and members are initialised in the order declared. They are destroyed in reverse, so the node
// outlives its users.
struct Connection {
    TestNode node;
    std::shared_ptr<rpc::WebSocketRpcClient> client = rpc::WebSocketRpcClient::create(node.url(), node.clientOptions());
    Zuvo api{client};
};

// Compares the descriptors with fixed literals, so that a change in the hash functions is noticed
// as well as one in a name or hasher. Map entries are checked by their prefix, some also by a full
// key. A prefix taken with a first key, such as prefix(5), must be the beginning of every full key
// below that era: the overview key for era 5 continues it with the account's hash and bytes.
TEST(StorageKeys, EveryDescriptorHasItsGoldenKey) {
    using System = generated::pallets::system::Queries;
    using Staking = generated::pallets::staking::Queries;
    using Session = generated::pallets::session::Queries;
    using Nfts = generated::pallets::nfts::Queries;
    using Budget = generated::pallets::security_budget::Queries;
    const auto id = account();
    const std::pair<scale::Bytes, const char*> cases[] = {
        {System::kAccount.prefix(), "0x26aa394eea5630e07c48ae0c9558cef7b99d880ec681799c0cf30e8886371da9"},
        {System::kBlockHash.prefix(), "0x26aa394eea5630e07c48ae0c9558cef7a44704b568d21667356a5a050c118746"},
        {System::kNumber.key(), kNumberKey},
        {System::kEvents.key(), kEventsKey},
        {Staking::kLedger.prefix(), "0x5f3e4907f716ac89b6347d15ececedca422adb579f1dbf4f3886c5cfa3bb8cc4"},
        {Staking::kNominators.prefix(), "0x5f3e4907f716ac89b6347d15ececedca9c6a637f62ae2af1c7e31eed7e96be04"},
        {Staking::kActiveEra.key(), "0x5f3e4907f716ac89b6347d15ececedca487df464e44a534ba6b0cbb32407b587"},
        {Session::kValidators.key(), kValidatorsKey},
        {Nfts::kCollection.prefix(), "0xe8d49389c2e23e152fdd6364daadd2cc375c4d25bef51e2f32fee9fc557b1820"},
        {Budget::kActive.key(), "0x32122bcae63df548ce8d9a61486294900f41321f75df7ea5127be2db4983c8b2"},
        {Budget::kFirstEligibleEra.key(), "0x32122bcae63df548ce8d9a614862949004c996d65cbe47cdc6127164c621faaa"},
        {Budget::kAllocationPaused.key(), "0x32122bcae63df548ce8d9a6148629490330326a4d365f4c372fb53fd02691808"},
        // Full keys: the hashers over the keys' exact encodings.
        {System::kAccount.key(id), kAccountKey},
        {System::kBlockHash.key(0),
         "0x26aa394eea5630e07c48ae0c9558cef7a44704b568d21667356a5a050c118746b4def25cfda6ef3a00000000"},
        {Staking::kLedger.key(id),
         "0x5f3e4907f716ac89b6347d15ececedca422adb579f1dbf4f3886c5cfa3bb8cc42dccd599abfe1920a1cff8a735823143"
         "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"},
        {Staking::kNominators.key(id),
         "0x5f3e4907f716ac89b6347d15ececedca9c6a637f62ae2af1c7e31eed7e96be047fbdc013784b6189"
         "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"},
        {Staking::kErasStakersOverview.prefix(5),
         "0x5f3e4907f716ac89b6347d15ececedca7493ea190d0af47acc70e25428f8b1a339b9d2792f8bd4c305000000"},
        {Staking::kErasStakersOverview.key(5, id),
         "0x5f3e4907f716ac89b6347d15ececedca7493ea190d0af47acc70e25428f8b1a339b9d2792f8bd4c305000000"
         "7fbdc013784b61890102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"},
        {Staking::kErasStakersClipped.prefix(5),
         "0x5f3e4907f716ac89b6347d15ececedca42982b9d6c7acc99faa9094c912372c239b9d2792f8bd4c305000000"},
        {Staking::kErasValidatorPrefs.prefix(5),
         "0x5f3e4907f716ac89b6347d15ececedca682db92dde20a10d96d00ff0e9e221c039b9d2792f8bd4c305000000"},
        {Nfts::kCollection.key(7),
         "0xe8d49389c2e23e152fdd6364daadd2cc375c4d25bef51e2f32fee9fc557b182099850724010e3222888eeb8478c9ffd307000000"},
        {Nfts::kItem.key(1, 2),
         "0xe8d49389c2e23e152fdd6364daadd2cce6636c7091b616c035068763633f33e2d82c12285b5d4551f88e8f6e7eb52b8101000000"
         "754faa9acf0378f8c3543d9f132d85bc02000000"},
        {Nfts::kItemPriceOf.key(1, 2), kItemPriceKey},
        {Nfts::kCollectionMetadataOf.prefix(), "0xe8d49389c2e23e152fdd6364daadd2cc7c447fa0f5e1581c6e2b96cd7bee2951"},
        {Nfts::kItemMetadataOf.prefix(1),
         "0xe8d49389c2e23e152fdd6364daadd2cc0dd0a9a990c376382ed287d43f24285cd82c12285b5d4551f88e8f6e7eb52b8101000000"},
        {Nfts::kPendingSwapOf.prefix(1),
         "0xe8d49389c2e23e152fdd6364daadd2ccf487ccce4e25b11b97a59760f96da6c5d82c12285b5d4551f88e8f6e7eb52b8101000000"},
        {Budget::kEraBudgets.key(5),
         "0x32122bcae63df548ce8d9a6148629490f6410050ada7ef5fa44d77b519ce188d39b9d2792f8bd4c305000000"},
        {Budget::kEraLiability.key(5), kEraLiability5Key},
        {Budget::kExpiredEras.key(5), kExpiredEras5Key},
        {Budget::kEligibleValidatorPoints.prefix(5),
         "0x32122bcae63df548ce8d9a6148629490d1825b4ab179154dd10bcaed3c29256a39b9d2792f8bd4c305000000"},
        {Budget::kClaimedPages.key(5, {id, 3}),
         "0x32122bcae63df548ce8d9a614862949042304d804080c425830fd8aa1c56bad939b9d2792f8bd4c305000000"
         "d9588b11d35dbf560102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2003000000"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(hex::encode(key), expected);
    // 16 bytes each for the pallet and entry names, 16 for the hash of the account and 32 for the
    // account: 80 in all.
    EXPECT_EQ(System::kAccount.key(id).size(), 80u);
    // 32 bytes of names and twice 16 + 4 for the hashed u32 keys: 72 in all.
    EXPECT_EQ(Nfts::kItem.key(1, 2).size(), 72u);
}

// Every key the wallet reads, against the layout built here from the entry's names and the
// hashers the runtime declares for its keys, with the hash functions called directly.
TEST(StorageKeys, EveryKeyIsBuiltWithTheRuntimesHashers) {
    using System = generated::pallets::system::Queries;
    using Staking = generated::pallets::staking::Queries;
    using Session = generated::pallets::session::Queries;
    using Nfts = generated::pallets::nfts::Queries;
    using Budget = generated::pallets::security_budget::Queries;
    namespace crypto = platform::crypto;
    // The two hashers used by the entries below. Both put the encoded key after its hash, which is
    // what lets a key be read back from storage.
    enum class H { blake2_128Concat, twox64Concat };
    struct Key {
        H hasher;
        scale::Bytes encoded;
    };
    // Joins the name hashes and then, for each key in order, its hash and its encoding. With no
    // keys the result is the 32-byte prefix, which is the whole key of a plain entry.
    const auto expected = [](const char* pallet, const char* entry, std::vector<Key> keys) {
        scale::Bytes out;
        const auto add = [&](auto bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
        add(crypto::twox128(crypto::bytesOf(pallet)));
        add(crypto::twox128(crypto::bytesOf(entry)));
        for (const auto& k : keys) {
            if (k.hasher == H::blake2_128Concat) add(crypto::blake2b128(k.encoded));
            if (k.hasher == H::twox64Concat) add(crypto::twox64(k.encoded));
            // Common to both hashers, so it stands outside the two conditions.
            add(k.encoded);
        }
        return hex::encode(out);
    };
    // Written out by hand so that the expected bytes do not depend on the codec under test: 5
    // gives 05 00 00 00.
    const auto u32 = [](uint32_t v) {
        return scale::Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
    };
    const auto id = account();
    const scale::Bytes idBytes = hex::decode(kAccountHex);
    // ClaimedPages takes the account and the page as one tuple key. The two encodings are joined
    // into 36 bytes and hashed once, not hashed one by one.
    scale::Bytes page = idBytes;
    for (const uint8_t b : u32(3)) page.push_back(b);
    constexpr H B = H::blake2_128Concat;
    constexpr H T = H::twox64Concat;
    struct Row {
        const char* what;
        scale::Bytes key;
        std::string expected;
    };
    // The numbers differ between keys of the same entry, such as 7 and 9, so that keys taken in
    // the wrong order would give another result. Prefix rows list only the leading keys.
    const std::vector<Row> rows{
        {"System.Account", System::kAccount.key(id), expected("System", "Account", {{B, idBytes}})},
        {"System.BlockHash", System::kBlockHash.key(41), expected("System", "BlockHash", {{T, u32(41)}})},
        {"System.Number", System::kNumber.key(), expected("System", "Number", {})},
        {"System.Events", System::kEvents.key(), expected("System", "Events", {})},
        {"Staking.Ledger", Staking::kLedger.key(id), expected("Staking", "Ledger", {{B, idBytes}})},
        {"Staking.Nominators", Staking::kNominators.key(id), expected("Staking", "Nominators", {{T, idBytes}})},
        {"Staking.ActiveEra", Staking::kActiveEra.key(), expected("Staking", "ActiveEra", {})},
        {"Staking.ErasStakersOverview", Staking::kErasStakersOverview.key(5, id),
         expected("Staking", "ErasStakersOverview", {{T, u32(5)}, {T, idBytes}})},
        {"Staking.ErasStakersOverview prefix", Staking::kErasStakersOverview.prefix(5),
         expected("Staking", "ErasStakersOverview", {{T, u32(5)}})},
        {"Staking.ErasStakersClipped", Staking::kErasStakersClipped.key(5, id),
         expected("Staking", "ErasStakersClipped", {{T, u32(5)}, {T, idBytes}})},
        {"Staking.ErasStakersClipped prefix", Staking::kErasStakersClipped.prefix(5),
         expected("Staking", "ErasStakersClipped", {{T, u32(5)}})},
        {"Staking.ErasValidatorPrefs", Staking::kErasValidatorPrefs.key(5, id),
         expected("Staking", "ErasValidatorPrefs", {{T, u32(5)}, {T, idBytes}})},
        {"Staking.ErasValidatorPrefs prefix", Staking::kErasValidatorPrefs.prefix(5),
         expected("Staking", "ErasValidatorPrefs", {{T, u32(5)}})},
        {"Session.Validators", Session::kValidators.key(), expected("Session", "Validators", {})},
        {"Nfts.Collection", Nfts::kCollection.key(7), expected("Nfts", "Collection", {{B, u32(7)}})},
        {"Nfts.Item", Nfts::kItem.key(7, 9), expected("Nfts", "Item", {{B, u32(7)}, {B, u32(9)}})},
        {"Nfts.CollectionMetadataOf", Nfts::kCollectionMetadataOf.key(7),
         expected("Nfts", "CollectionMetadataOf", {{B, u32(7)}})},
        {"Nfts.ItemMetadataOf", Nfts::kItemMetadataOf.key(7, 9),
         expected("Nfts", "ItemMetadataOf", {{B, u32(7)}, {B, u32(9)}})},
        {"Nfts.ItemPriceOf", Nfts::kItemPriceOf.key(7, 9), expected("Nfts", "ItemPriceOf", {{B, u32(7)}, {B, u32(9)}})},
        {"Nfts.PendingSwapOf", Nfts::kPendingSwapOf.key(7, 9),
         expected("Nfts", "PendingSwapOf", {{B, u32(7)}, {B, u32(9)}})},
        {"SecurityBudget.Active", Budget::kActive.key(), expected("SecurityBudget", "Active", {})},
        {"SecurityBudget.FirstEligibleEra", Budget::kFirstEligibleEra.key(), expected("SecurityBudget", "FirstEligibleEra", {})},
        {"SecurityBudget.EraBudgets", Budget::kEraBudgets.key(5), expected("SecurityBudget", "EraBudgets", {{T, u32(5)}})},
        {"SecurityBudget.EligibleValidatorPoints", Budget::kEligibleValidatorPoints.key(5, id),
         expected("SecurityBudget", "EligibleValidatorPoints", {{T, u32(5)}, {T, idBytes}})},
        {"SecurityBudget.EligibleValidatorPoints prefix", Budget::kEligibleValidatorPoints.prefix(5),
         expected("SecurityBudget", "EligibleValidatorPoints", {{T, u32(5)}})},
        {"SecurityBudget.EraLiability", Budget::kEraLiability.key(5), expected("SecurityBudget", "EraLiability", {{T, u32(5)}})},
        {"SecurityBudget.ClaimedPages", Budget::kClaimedPages.key(5, {id, 3}),
         expected("SecurityBudget", "ClaimedPages", {{T, u32(5)}, {T, page}})},
        {"SecurityBudget.ClaimedPages prefix", Budget::kClaimedPages.prefix(5),
         expected("SecurityBudget", "ClaimedPages", {{T, u32(5)}})},
        {"SecurityBudget.ExpiredEras", Budget::kExpiredEras.key(5), expected("SecurityBudget", "ExpiredEras", {{T, u32(5)}})},
        {"SecurityBudget.AllocationPaused", Budget::kAllocationPaused.key(), expected("SecurityBudget", "AllocationPaused", {})},
    };
    // The label names the entry in a failure, since the hex alone does not tell which one it is.
    for (const auto& row : rows) EXPECT_EQ(hex::encode(row.key), row.expected) << row.what;
}

TEST(ApiRoot, MakingItSendsNothing) {
    Connection c;
    // Waiting for a reply first makes sure that the connection is up. Anything logged after the
    // log is cleared then belongs to the construction of the second root and not to connecting.
    EXPECT_EQ(runTask(c.client->request("system_chain"), kLimitMs).result, json::Value("ZUVO"));
    c.node.clearLog();
    Zuvo second(c.client);
    // The condition never holds, so the wait ends only at its limit. That gives a request sent in
    // the background the time to reach the node before the log is checked.
    zuvo::testing::spinUntil([] { return false; }, 50);
    EXPECT_TRUE(c.node.requests().empty());
    EXPECT_EQ(second.provider(), c.client);
    EXPECT_EQ(second.registry.extrinsicVersion, 4);
}

/// Each getter run to its end, its result as JSON (none reads as null).
struct Getter {
    const char* name;
    // The task is a coroutine of the stored lambda and takes the root by reference, so both the
    // Getter and the Zuvo must live until the task has finished. The loops below keep to this by
    // running each task to its end within its own iteration.
    std::function<QCoro::Task<json::Value>(const Zuvo&)> read;
    // What read has to give when the node holds no entry: a default value for some entries, null
    // for the optional ones.
    json::Value absent;
};

// One entry per storage getter, shared by the tests for absent entries and for error replies. A
// getter added here is covered by both, and the expected number of reads follows from the size of
// the list.
std::vector<Getter> allGetters() {
    // A missing account reads as zeros except for flags, which has the top bit of its u128 set. A
    // default built only from zeros would not match.
    const json::Value zeroAccount = json::Map{
        {"nonce", 0},
        {"consumers", 0},
        {"providers", 0},
        {"sufficients", 0},
        {"data", json::Map{{"free", 0}, {"reserved", 0}, {"frozen", 0}, {"flags", json::BigInt(1) << 127}}}};
    // A missing block hash is not null but 32 zero bytes, shown as a list of numbers.
    json::List zeroHash(32, json::Value(0));
    // Generic, so that one helper serves the differing result types of the getters; the conversion
    // itself is chosen by the overloads of toJson.
    auto j = [](const auto& v) { return engine::toJson(v); };
    return {
        {"account", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.system.account(account())); },
         zeroAccount},
        {"blockHash", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.system.blockHash(9)); },
         json::Value(zeroHash)},
        {"number", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.system.number()); }, 0},
        {"events", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.system.events()); },
         json::List{}},
        {"ledger", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.staking.ledger(account())); },
         nullptr},
        {"nominators",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.staking.nominators(account())); },
         nullptr},
        {"activeEra", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.staking.activeEra()); },
         nullptr},
        {"validators",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.session.validators()); },
         json::List{}},
        {"collection", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.collection(1)); },
         nullptr},
        {"item", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.item(1, 2)); }, nullptr},
        {"collectionMetadataOf",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.collectionMetadataOf(1)); },
         nullptr},
        {"itemMetadataOf",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.itemMetadataOf(1, 2)); },
         nullptr},
        {"itemPriceOf",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.itemPriceOf(1, 2)); }, nullptr},
        {"pendingSwapOf",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.nfts.pendingSwapOf(1, 2)); },
         nullptr},
        {"active", [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.securityBudget.active()); },
         false},
        {"firstEligibleEra",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.securityBudget.firstEligibleEra()); },
         nullptr},
        {"eraBudgets",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.securityBudget.eraBudgets(5)); },
         nullptr},
        {"eraLiability",
         [](const Zuvo& z) -> QCoro::Task<json::Value> { co_return json::Value(co_await z.query.securityBudget.eraLiability(5)); },
         0},
        {"expiredEras",
         [](const Zuvo& z) -> QCoro::Task<json::Value> {
             // Only presence counts for this entry, so it is turned into a text or null. Null is
             // the outcome expected when the era has no entry.
             co_return (co_await z.query.securityBudget.expiredEras(6)) ? json::Value("present") : json::Value();
         },
         nullptr},
        {"allocationPaused",
         [j](const Zuvo& z) -> QCoro::Task<json::Value> { co_return j(co_await z.query.securityBudget.allocationPaused()); },
         false},
    };
}

TEST(StorageGetters, AnAbsentEntryGivesEachGettersOwnValue) {
    Connection c;
    for (const auto& getter : allGetters()) {
        // Nothing was stored in the node, so each getter has to supply its own default or null.
        EXPECT_EQ(runTask(getter.read(c.api), kLimitMs), getter.absent) << getter.name;
    }
    // One read each, at the best block (no second parameter).
    const auto reads = c.node.requestsFor("state_getStorage");
    // The sizes are compared before the loop, so that a getter that sent no request, or more than
    // one, is noticed.
    ASSERT_EQ(reads.size(), allGetters().size());
    for (const auto& r : reads) EXPECT_EQ(r.params.size(), 1u);
}

TEST(StorageGetters, AnErrorReplyFailsEveryGetterInsteadOfReadingAsAbsent) {
    Connection c;
    // No count is given, unlike the scripted replies further down that pass 1, because the error
    // has to meet the read of every getter in the loop.
    c.node.script("state_getStorage", NodeScript::error(-32000, "State already discarded"));
    for (const auto& getter : allGetters()) {
        try {
            const auto value = runTask(getter.read(c.api), kLimitMs);
            // Reached only when a getter took the error for a missing entry; the value it gave is
            // shown to tell which default was used. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << getter.name << " gave " << json::toCompact(value);
        } catch (const rpc::RpcCallError& e) {
            // The text has to carry the method, the node's message and the code, so the comparison
            // is exact and not a search for a part of it.
            EXPECT_EQ(e.text(), "Exception: state_getStorage failed: State already discarded (code -32000)") << getter.name;
        }
    }
}

TEST(StorageGetters, PresentValuesDecodeFromTheNodesHex) {
    Connection c;
    // nonce 5, one consumer, one provider; free 10^18; flags 2^127.
    c.node.setStorage(kAccountKey, "0x05000000010000000100000000000000" + u128Hex(1'000'000'000'000'000'000ULL) +
                                       u128Hex(0) + u128Hex(0) + std::string(30, '0') + "80");
    // 08 is the compact count 2. It is followed by the known account without its 0x and by 32
    // bytes of ff, so the order of the list can be checked too.
    c.node.setStorage(kValidatorsKey, "0x08" + kAccountHex.substr(2) + std::string(64, 'f'));
    // The amount 500 as 16 bytes, then 01 for a present option and the account inside it.
    c.node.setStorage(kItemPriceKey, "0x" + u128Hex(500) + "01" + kAccountHex.substr(2));
    c.node.setStorage(kEraLiability5Key, "0x" + u128Hex(7) + "ffff");  // bytes after the value stay unread
    c.node.setStorage(kExpiredEras5Key, "0x");

    const auto info = runTask(c.api.query.system.account(account()), kLimitMs);
    EXPECT_EQ(info.nonce, 5u);
    EXPECT_EQ(info.data.free.value, engine::BigInt("1000000000000000000"));
    // The last of the 16 little-endian bytes is 80 and the others are zero, which puts the only
    // set bit at position 127.
    EXPECT_EQ(info.data.flags.value, engine::BigInt(1) << 127);

    const auto validators = runTask(c.api.query.session.validators(), kLimitMs);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(validators.size(), 2u);
    EXPECT_EQ(validators[0], account());
    EXPECT_EQ(validators[1].bytes, scale::Bytes(32, 0xff));

    const auto price = runTask(c.api.query.nfts.itemPriceOf(1, 2), kLimitMs);
    // Stops the test when the price is absent, before the optional is read through.
    ASSERT_TRUE(price);
    EXPECT_EQ(price->value0.value, 500);
    EXPECT_EQ(price->value1, std::optional(account()));

    EXPECT_EQ(runTask(c.api.query.securityBudget.eraLiability(5), kLimitMs), 7);
    // An expired era's entry holds the empty value: present, unlike an era without an entry.
    EXPECT_TRUE(runTask(c.api.query.securityBudget.expiredEras(5), kLimitMs).has_value());
    EXPECT_FALSE(runTask(c.api.query.securityBudget.expiredEras(6), kLimitMs).has_value());
}

TEST(StorageGetters, EventsDecodeAtTheBlockAskedFor) {
    Connection c;
    // The hash is kept as text because it is used three times: decoded as the argument of both
    // calls, and as the parameter expected in the request.
    const std::string block = c.node.finalizedHead().hash;
    // One record: ApplyExtrinsic(1), System.ExtrinsicSuccess {weight (1, 1), Normal, Yes}, no topics.
    c.node.finalizedState()[kEventsKey] = "0x04" "0001000000" "0000" "04040000" "00";
    // In the stored hex, 04 is the compact count 1, 00 selects the phase and 01000000 is its
    // extrinsic index. 0000 is the pallet and the variant, 04 04 are the two weight parts as
    // compact 1, 00 00 are the class and the fee, and the final 00 is an empty topic list.
    const auto events = runTask(c.api.query.system.events(blockHashOf(block)), kLimitMs);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(engine::toJson(events[0].event), json::parse(R"({"System":{"ExtrinsicSuccess":{"dispatchInfo":
        {"weight":{"refTime":1,"proofSize":1},"class":"Normal","paysFee":"Yes"}}}})"));
    // The hash must go to the node in the form the node gave it; without it the read would use the
    // best block, where this entry was not set.
    EXPECT_EQ(c.node.requestsFor("state_getStorage")[0].params, (json::List{kEventsKey, block}));

    // An event of a pallet the runtime does not have fails the whole list.
    c.node.finalizedState()[kEventsKey] = "0x04" "0001000000" "6300" "00";
    // The same block is asked for again after its state was changed, so this relies on each call
    // reading from the node and not from an earlier result.
    try {
        runTask(c.api.query.system.events(blockHashOf(block)), kLimitMs);
        FAIL() << "an undecodable event list must fail";
    } catch (const platform::errors::Error& e) {
        // The pallet byte 63 is 99 in decimal, the number the message has to name. The record is
        // cut short after it, which does not matter because decoding stops at the unknown index.
        EXPECT_EQ(e.message(), "RuntimeEvent: Invalid variant index: \"99\"");
    }
}

TEST(StorageGetters, ABlockHashIsTheSecondParameterAndSelectsThatState) {
    Connection c;
    // The two states hold different numbers, 2a for 42 and 29 for 41, so a getter that dropped its
    // block argument would return the wrong one.
    c.node.bestState()[kNumberKey] = "0x2a000000";
    c.node.finalizedState()[kNumberKey] = "0x29000000";
    const std::string finalized = c.node.finalizedHead().hash;
    EXPECT_EQ(runTask(c.api.query.system.number(), kLimitMs), 42u);
    EXPECT_EQ(runTask(c.api.query.system.number(blockHashOf(finalized)), kLimitMs), 41u);
    const auto reads = c.node.requestsFor("state_getStorage");
    ASSERT_EQ(reads.size(), 2u);
    // Without a block the list holds the key alone; no null stands in for the missing hash.
    EXPECT_EQ(reads[0].params, (json::List{kNumberKey}));
    EXPECT_EQ(reads[1].params, (json::List{kNumberKey, finalized}));
}

TEST(StorageGetters, WhatTheNodeSendsMustBeWellFormed) {
    Connection c;
    // Two bytes do not even fill the four-byte nonce, so decoding runs out of input. A short value
    // must fail and not be padded with zeros.
    c.node.setStorage(kAccountKey, "0x0102");  // too short for an account
    EXPECT_THROW(runTask(c.api.query.system.account(account()), kLimitMs), platform::errors::RangeError);
    // The count of 1 limits the scripted reply to the next request, so the cases that follow each
    // start with their own reply.
    c.node.script("state_getStorage", NodeScript::reply("0xzz"), 1);
    EXPECT_THROW(runTask(c.api.query.system.number(), kLimitMs), platform::errors::FormatError);
    // A number instead of hex text: the shape of the reply is wrong, which is a different error
    // from text that is not hex.
    c.node.script("state_getStorage", NodeScript::reply(5), 1);
    EXPECT_THROW(runTask(c.api.query.system.number(), kLimitMs), platform::errors::StateError);
    // "0x" may be left out.
    c.node.script("state_getStorage", NodeScript::reply("2a000000"), 1);
    // The same four little-endian bytes as with the prefix, so the result is again 42.
    EXPECT_EQ(runTask(c.api.query.system.number(), kLimitMs), 42u);
}

TEST(StateRpc, ListsKeysBelowAPrefixAtABlock) {
    Connection c;
    using Staking = generated::pallets::staking::Queries;
    // The entry's 32-byte prefix with the hash and number of era 5. The text for era 6 has the
    // same first 32 bytes and differs only after them.
    const std::string era5 = "0x5f3e4907f716ac89b6347d15ececedca7493ea190d0af47acc70e25428f8b1a339b9d2792f8bd4c305000000";
    const std::string era6 = "0x5f3e4907f716ac89b6347d15ececedca7493ea190d0af47acc70e25428f8b1a3b61f803a716bd3b906000000";
    c.node.finalizedState()[era5 + "aa"] = "0x00";
    c.node.finalizedState()[era5 + "bb"] = "0x00";
    // A key of the same entry but another era, which must stay out of the result: it shows that
    // the era is part of the prefix sent and not only the entry.
    c.node.finalizedState()[era6 + "aa"] = "0x00";
    const auto at = blockHashOf(c.node.finalizedHead().hash);
    // Ten is more than the keys stored here, so the limit cannot be what leaves out era 6. No
    // start key is given, so the listing begins at the prefix.
    const auto keys = runTask(c.api.rpc.state.getKeysPaged(Staking::kErasStakersOverview.prefix(5), 10, std::nullopt, at),
                              kLimitMs);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(hex::encode(keys[0]), era5 + "aa");
    EXPECT_EQ(hex::encode(keys[1]), era5 + "bb");
    // The missing start key is sent as null to hold its place, since the block hash has to be the
    // fourth parameter.
    EXPECT_EQ(c.node.requestsFor("state_getKeysPaged")[0].params,
              (json::List{era5, 10, nullptr, c.node.finalizedHead().hash}));
}

// Both calls are taken through the same three cases: a good reply, a reply of the wrong JSON type
// and an error reply. The last two must give different exceptions, so that a caller can tell a
// refusal by the node from an answer it cannot use.
TEST(RpcViews, RuntimeVersionAndNextIndexRefuseErrorsAndWrongShapes) {
    Connection c;
    const auto version = runTask(c.api.rpc.state.getRuntimeVersion(), kLimitMs);
    EXPECT_EQ(version.specVersion, 15u);
    EXPECT_EQ(version.transactionVersion, 1u);
    EXPECT_TRUE(c.node.requestsFor("state_getRuntimeVersion")[0].params.empty());
    // A text where an object is expected; it must not be taken as a version number although it
    // looks like one.
    c.node.script("state_getRuntimeVersion", NodeScript::reply("15"), 1);
    EXPECT_THROW(runTask(c.api.rpc.state.getRuntimeVersion(), kLimitMs), platform::errors::StateError);
    c.node.script("state_getRuntimeVersion", NodeScript::error(-1, "busy"), 1);
    EXPECT_THROW(runTask(c.api.rpc.state.getRuntimeVersion(), kLimitMs), rpc::RpcCallError);

    const std::string address = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
    // Stored under the address in its text form, which is also the form the request must carry.
    c.node.nextIndex[address] = 7;
    EXPECT_EQ(runTask(c.api.rpc.system.accountNextIndex(address), kLimitMs), 7u);
    EXPECT_EQ(c.node.requestsFor("system_accountNextIndex")[0].params, (json::List{address}));
    // The digit 7 as a text is refused even though the number 7 was accepted above: the reply is
    // not converted between JSON types.
    c.node.script("system_accountNextIndex", NodeScript::reply("7"), 1);
    EXPECT_THROW(runTask(c.api.rpc.system.accountNextIndex(address), kLimitMs), platform::errors::StateError);
    c.node.script("system_accountNextIndex", NodeScript::error(-1, "busy"), 1);
    EXPECT_THROW(runTask(c.api.rpc.system.accountNextIndex(address), kLimitMs), rpc::RpcCallError);
}

} // namespace

} // namespace queries_test
