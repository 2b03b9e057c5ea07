// The finalized readers: every read at one finalized head (the entries live only in the node's
// finalized state), the reward page's eligibility rule, the bounded key scan of the era maps,
// and the NFT reader with its approved metadata.
#include "chain/nelk/nelk_chain_services.h"

#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/ss58.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "support/chain_state/chain_state.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using namespace zuvo;
using platform::errors::Error;
using platform::json::List;
using platform::json::Value;
using platform::scale::Bytes;
using zuvo::testing::NftEntries;
using zuvo::testing::NodeScript;
using zuvo::testing::RewardPageEntries;
using zuvo::testing::failureOf;
using zuvo::testing::runTask;
namespace hex = platform::hex;
namespace ss58 = platform::keys::ss58;


// Gives a fixed, repeatable key for a seed, so tests can tell accounts apart without real ones.
std::array<uint8_t, 32> accountKey(uint8_t seed) {
    std::array<uint8_t, 32> key{};
    // The cast wraps at 256: seed 3 starts 3, 10, 17, and byte 8 of seed 200 is 256, stored as 0.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + i * 7);
    return key;
}

// The base of the reader tests. A test plants entries in the node's finalized or best state, runs
// a reader through the provider and API made here, and then checks the result and the node's
// request log.
class FinalizedReaders : public ::testing::Test {
protected:
    void SetUp() override {
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
        api = std::make_shared<generated::zuvo::Zuvo>(provider);
    }
    // The provider is closed while the node still exists, since members are destroyed only after
    // TearDown.
    void TearDown() override { runTask(provider->close()); }

    /// Every storage and key request carried the finalized head's hash as its block.
    void expectAllReadsAtTheFinalizedHead() const {
        // Counts the checked requests, so that a reader which sent none cannot pass the loop below
        // unnoticed.
        size_t reads = 0;
        for (const auto& request : node.requests()) {
            // Only these two methods are checked for a block hash. Others, such as the request for
            // the head itself, are passed over.
            if (request.method != "state_getStorage" && request.method != "state_getKeysPaged") continue;
            ++reads;
            // Calling back() on an empty list is undefined, so the check has to stop here first.
            // The block hash is the last parameter of both methods, whatever comes before it.
            ASSERT_FALSE(request.params.empty());
            EXPECT_EQ(request.params.back(), Value(node.finalizedHead().hash)) << request.method;
        }
        EXPECT_GT(reads, 0u);
    }

    // Declared first and so destroyed last, after the provider and the API that were built on its
    // address.
    zuvo::testing::TestNode node;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
};

// --- _u32LittleEndian --------------------------------------------------------------------------

TEST(U32LittleEndian, LeastSignificantByteFirstWithinU32) {
    // The last row is the largest u32. The values are held as int64_t so that the numbers just
    // outside the range can be passed in below.
    const std::vector<std::pair<int64_t, std::string>> rows = {
        {0, "00000000"}, {1, "01000000"}, {0x12345678, "78563412"}, {4'294'967'295LL, "ffffffff"}};
    for (const auto& [value, bytes] : rows) EXPECT_EQ(hex::encodeBare(chain::_u32LittleEndian(value)), bytes) << value;
    // One below and one above the range. Both must throw and not wrap: cut to 32 bits, 4294967296
    // would give 00000000, the same bytes as 0.
    for (const int64_t bad : {-1LL, 4'294'967'296LL}) {
        try {
            chain::_u32LittleEndian(bad);
            ADD_FAILURE() << bad;
        } catch (const platform::errors::ArgumentError& e) {
            EXPECT_THAT(e.message(), ::testing::StartsWith("value")) << bad;
        }
    }
}

// --- SecurityBudgetReader --------------------------------------------------------------------

class RewardReader : public FinalizedReaders {
protected:
    // Encoded from the page on each call, so a test that changes the validator gets the matching
    // address.
    std::string validatorAddress() const { return ss58::encode(page.validator); }

    // Plants the page and then reads it back, so a test has to make its changes to the page before
    // this call. The era and page number asked for come from the same object as the entries.
    chain::SecurityBudgetClaimSnapshot inspect() {
        page.plantInto(node.finalizedState());
        return runTask(chain::SecurityBudgetReader(provider, api).inspect(page.era, page.page, validatorAddress()));
    }

    // The eligible baseline: the default entries with a fixed validator. Tests change single
    // fields of it, so a new default can move the outcome of many rows.
    RewardPageEntries page = [] {
        RewardPageEntries p;
        p.validator = accountKey(3);
        return p;
    }();
};

// The baseline asks for era 5, page 0. It is eligible because 5 lies between the first eligible
// era 3 and the active era 7, page 0 is below the page count 2, and the points and amounts are
// above zero.
TEST_F(RewardReader, AnEligiblePageReadAtTheFinalizedHeadOnly) {
    const auto snapshot = inspect();
    EXPECT_TRUE(snapshot.eligible());
    EXPECT_EQ(snapshot.finalizedHead, node.finalizedHead().hash);
    EXPECT_TRUE(snapshot.active);
    EXPECT_EQ(snapshot.activeEra, 7u);
    EXPECT_EQ(snapshot.firstEligibleEra, 3u);
    EXPECT_EQ(snapshot.points, 40u);
    EXPECT_EQ(snapshot.budgetTotal, 1'000'000);
    EXPECT_EQ(snapshot.eraLiability, 250'000);
    EXPECT_EQ(snapshot.stakeTotal, 5'000);
    EXPECT_EQ(snapshot.pageCount, 2u);
    EXPECT_EQ(snapshot.validator, validatorAddress());
    // The best state holds nothing, so the values above can only have come from the finalized
    // state.
    EXPECT_TRUE(node.bestState().empty());
    expectAllReadsAtTheFinalizedHead();
    // Seven value reads and four map reads (each one key page and one value read when found).
    EXPECT_EQ(node.count("state_getKeysPaged"), 4u);
}

// One change to the baseline and the verdict it must lead to. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores, and must be unique in the suite.
struct EligibilityRow {
    const char* name;
    std::function<void(RewardPageEntries&)> change;
    bool eligible;
};

class RewardEligibility : public RewardReader, public ::testing::WithParamInterface<EligibilityRow> {};

TEST_P(RewardEligibility, OneChangeFromTheEligibleBaseline) {
    // The change comes first because inspect() plants the page as it stands at that moment.
    GetParam().change(page);
    EXPECT_EQ(inspect().eligible(), GetParam().eligible);
}

// The era rows fix both ends of the range: first eligible era <= era < active era. With era 5, a
// first era of 5 passes and an active era of 5 does not. Page numbers start at 0, so with a page
// count of 2 page 2 is already outside. Absent entries refuse the claim just as zero or false ones
// do.
INSTANTIATE_TEST_SUITE_P(
    Rows, RewardEligibility,
    ::testing::Values(
        EligibilityRow{"inactive", [](auto& p) { p.active = false; }, false},
        EligibilityRow{"activeAbsent", [](auto& p) { p.active.reset(); }, false},
        EligibilityRow{"paused", [](auto& p) { p.allocationPaused = true; }, false},
        EligibilityRow{"noFirstEligibleEra", [](auto& p) { p.firstEligibleEra.reset(); }, false},
        EligibilityRow{"eraBelowFirst", [](auto& p) { p.firstEligibleEra = 6; }, false},
        EligibilityRow{"eraEqualToFirst", [](auto& p) { p.firstEligibleEra = 5; }, true},
        EligibilityRow{"noActiveEra", [](auto& p) { p.activeEra.reset(); }, false},
        EligibilityRow{"eraEqualToActive", [](auto& p) { p.activeEra = 5; }, false},
        EligibilityRow{"pointsZero", [](auto& p) { p.points = 0; }, false},
        EligibilityRow{"pointsAbsent", [](auto& p) { p.points.reset(); }, false},
        EligibilityRow{"budgetZero", [](auto& p) { p.budgetTotal = 0; }, false},
        EligibilityRow{"liabilityZero", [](auto& p) { p.eraLiability = 0; }, false},
        EligibilityRow{"stakeZero", [](auto& p) { p.overview->total = 0; }, false},
        EligibilityRow{"pageEqualToPageCount", [](auto& p) { p.page = 2; }, false},
        EligibilityRow{"pageCountZeroWithOwnStakeAllowsPageZero", [](auto& p) { p.overview->pageCount = 0; }, true},
        EligibilityRow{"pageCountZeroWithOwnStakeNotPageOne",
                       [](auto& p) {
                           // An overview with no pages but with own stake still counts as one
                           // page, page 0, so page 1 is refused here while the row above passes.
                           p.overview->pageCount = 0;
                           p.page = 1;
                       },
                       false},
        EligibilityRow{"pageCountZeroWithoutOwnStake",
                       [](auto& p) {
                           // With neither pages nor own stake there is nothing to claim, so even
                           // page 0 is refused.
                           p.overview->pageCount = 0;
                           p.overview->own = 0;
                       },
                       false},
        EligibilityRow{"clippedExposureOnly",
                       [](auto& p) {
                           // With the overview gone, the clipped exposure is the remaining source
                           // of the stake. The next row removes the overview without setting it
                           // and is refused.
                           p.overview.reset();
                           p.clippedTotal = 700;
                       },
                       true},
        EligibilityRow{"noExposure", [](auto& p) { p.overview.reset(); }, false},
        EligibilityRow{"claimed", [](auto& p) { p.claimed = true; }, false},
        EligibilityRow{"expired", [](auto& p) { p.expired = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardReader, TheClippedExposureGivesStakeAndOnePage) {
    page.overview.reset();
    page.clippedTotal = 700;
    const auto snapshot = inspect();
    EXPECT_EQ(snapshot.stakeTotal, 700);
    // The clipped exposure has no page count of its own. It counts as a single page, so page 0 is
    // the one that can be claimed.
    EXPECT_EQ(snapshot.pageCount, 1u);
}

TEST_F(RewardReader, AClaimedPageOfAnotherPageNumberDoesNotCount) {
    // Page 1 claimed, page 0 asked: the ClaimedPages suffix carries the page number.
    RewardPageEntries other = page;
    other.page = 1;
    other.claimed = true;
    // The claimed page 1 is planted first, and inspect() then adds the baseline's page 0 to the
    // same state. Era and validator are equal, so the page number alone tells the two apart.
    other.plantInto(node.finalizedState());
    const auto snapshot = inspect();
    EXPECT_FALSE(snapshot.claimed);
    EXPECT_TRUE(snapshot.eligible());
}

TEST_F(RewardReader, EntriesOnlyInTheBestStateAreNotSeen) {
    page.plantInto(node.bestState());
    // The reader is called directly because inspect() would plant the page in the finalized state
    // and defeat the test.
    const auto snapshot =
        runTask(chain::SecurityBudgetReader(provider, api).inspect(page.era, page.page, validatorAddress()));
    // Absent entries come back as false and zero, not as an error, and the page is then simply not
    // eligible.
    EXPECT_FALSE(snapshot.active);
    EXPECT_EQ(snapshot.points, 0u);
    EXPECT_FALSE(snapshot.eligible());
}

// The script sets one node method to fail or to give a bad reply. The failure is only the start of
// the expected text, because a node error can go on with its code.
struct FailureRow {
    const char* name;
    std::function<void(zuvo::testing::TestNode&)> script;
    std::string failure;
};

class RewardFailures : public RewardReader, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(RewardFailures, ANodeFailureEndsTheInspection) {
    // A claimed page makes a swallowed error visible: if a failed read passed for an absent entry,
    // the page would look unclaimed and the inspection would end without a failure.
    page.claimed = true;
    page.plantInto(node.finalizedState());
    GetParam().script(node);
    const std::string failure =
        failureOf(chain::SecurityBudgetReader(provider, api).inspect(page.era, page.page, validatorAddress()));
    EXPECT_THAT(failure, ::testing::StartsWith(GetParam().failure));
}

// The three bad heads share one text, whatever went wrong with the reply. Storage and key errors
// keep the method's name and the node's own message.
INSTANTIATE_TEST_SUITE_P(
    Rows, RewardFailures,
    ::testing::Values(
        FailureRow{"headError", [](auto& n) { n.script("chain_getFinalizedHead", NodeScript::error(-32000, "busy")); },
                   "Bad state: The finalized ZUVO head is unavailable."},
        FailureRow{"headNotText", [](auto& n) { n.script("chain_getFinalizedHead", NodeScript::reply(Value(42))); },
                   "Bad state: The finalized ZUVO head is unavailable."},
        FailureRow{"headWrongLength", [](auto& n) { n.script("chain_getFinalizedHead", NodeScript::reply(Value("0x1234"))); },
                   "Bad state: The finalized ZUVO head is unavailable."},
        // A node error is no absent entry: the claimed page must not read as unclaimed.
        FailureRow{"storageError", [](auto& n) { n.script("state_getStorage", NodeScript::error(-32000, "pruned")); },
                   "Exception: state_getStorage failed: pruned"},
        FailureRow{"keysError", [](auto& n) { n.script("state_getKeysPaged", NodeScript::error(-32000, "pruned")); },
                   "Exception: state_getKeysPaged failed: pruned"},
        FailureRow{"keysNotAList",
                   [](auto& n) { n.script("state_getKeysPaged", NodeScript::reply(Value("nope"))); },
                   "Bad state: state_getKeysPaged returned an invalid response."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardReader, AMalformedHeadIsNeverReadAt) {
    // 62 digits make 31 bytes, one short of a block hash. The text is valid hex, so the length
    // check has to catch it.
    node.script("chain_getFinalizedHead", NodeScript::reply(Value("0x" + std::string(62, 'a'))));
    page.plantInto(node.finalizedState());
    EXPECT_EQ(failureOf(chain::SecurityBudgetReader(provider, api).inspect(5, 0, validatorAddress())),
              "Bad state: The finalized ZUVO head is unavailable.");
    // The entries are there to be found, so a count of zero shows that the reader stopped at the
    // head.
    EXPECT_EQ(node.count("state_getStorage"), 0u);
}

TEST_F(RewardReader, BadArgumentsFailBeforeAnyRequest) {
    chain::SecurityBudgetReader reader(provider, api);
    // The arguments are signed, so a negative number arrives as it is and has to be refused before
    // it is encoded.
    EXPECT_EQ(failureOf(reader.inspect(-1, 0, validatorAddress())), "Invalid argument(s): Era and page must be unsigned.");
    EXPECT_EQ(failureOf(reader.inspect(5, -1, validatorAddress())), "Invalid argument(s): Era and page must be unsigned.");
    EXPECT_THAT(failureOf(reader.inspect(5, 0, "not-an-address")), ::testing::StartsWith("FormatException: "));
    // An empty log means that not even the finalized head was asked for, so the arguments are
    // checked first.
    EXPECT_TRUE(node.requests().empty());
}

TEST_F(RewardReader, AValidatorInAnotherPrefixIsTheSameAccount) {
    page.plantInto(node.finalizedState());
    // The prefix is dropped when the address is decoded, and the lookup goes by the 32-byte key.
    // The NFT reader's test for the selected account, further down, expects the opposite.
    const auto snapshot =
        runTask(chain::SecurityBudgetReader(provider, api).inspect(5, 0, ss58::encode(page.validator, 0)));
    EXPECT_TRUE(snapshot.eligible());
}

// --- FinalizedTwox64ConcatMapReader ----------------------------------------------------------

class MapReader : public FinalizedReaders {
protected:
    // The part of the storage key that fixes the map and era 9. The scan runs over the keys below
    // it.
    const Bytes prefix = generated::pallets::security_budget::Queries::kEligibleValidatorPoints.prefix(9);
    // The raw account key that ends a Twox64Concat key. The reader finds its entry by this ending.
    const Bytes suffix = [] {
        const auto key = accountKey(200);
        return Bytes(key.begin(), key.end());
    }();

    /// A key below the prefix: 8 hash bytes from `n`, then `keySuffix`.
    Bytes keyOf(uint32_t n, const Bytes& keySuffix) const {
        Bytes key = prefix;
        // The n bytes are written twice, low byte first, so n = 7 gives 0700000007000000. They
        // stand where the hash would be without being one, so these tests need a reader that
        // matches by ending and does not recompute the hash.
        for (int i = 0; i < 8; ++i) key.push_back(static_cast<uint8_t>(n >> ((i % 4) * 8)));
        key.insert(key.end(), keySuffix.begin(), keySuffix.end());
        return key;
    }
    /// `count` keys that do not match, with the value 01000000.
    void plantOthers(uint32_t count) {
        for (uint32_t n = 0; n < count; ++n) {
            Bytes other = suffix;
            // Flipping the first byte makes sure that the ending differs from the suffix, whatever
            // byte 31 becomes.
            other[0] ^= 0xff;
            other[31] = static_cast<uint8_t>(n);
            // Byte 31 repeats after 256 keys, so it is n in the hash position that keeps the keys
            // distinct. The offset of 1000 keeps them clear of 7 and 8, which the tests use for
            // matching keys.
            node.finalizedState()[hex::encode(keyOf(n + 1000, other))] = "0x01000000";
        }
    }
    // Runs one read at the finalized head and turns each outcome into text: the value in hex,
    // "none" when nothing matched, or the error's text. Tests can then compare one string.
    std::string read() {
        const auto& head = node.finalizedHead().hash;
        generated::zuvo::BlockHash at{};
        const auto bytes = hex::decode(head);
        std::copy(bytes.begin(), bytes.end(), at.begin());
        // Cleared just before the read, so the request counts in the tests belong to this read
        // alone.
        node.clearLog();
        try {
            const auto value = runTask(chain::FinalizedTwox64ConcatMapReader(api->rpc.state).read(at, suffix, prefix));
            return value ? hex::encode(*value) : "none";
        } catch (const Error& e) {
            return e.text();
        }
    }
    std::vector<int64_t> pageCounts() const {
        std::vector<int64_t> counts;
        // The second parameter is the number of keys asked for, not the number returned.
        for (const auto& r : node.requestsFor("state_getKeysPaged")) counts.push_back(r.params[1].asInt());
        return counts;
    }
};

TEST_F(MapReader, ExactlyTheBoundScansEightPagesAndAnEmptyLookAhead) {
    // 1023 others and one match make 1024 keys, which is exactly eight pages of 128.
    plantOthers(1023);
    node.finalizedState()[hex::encode(keyOf(7, suffix))] = "0x2a000000";
    EXPECT_EQ(read(), "0x2a000000");
    // The eighth page is full, so it cannot show whether the map ends there. A ninth request for a
    // single key settles it, and its empty answer lets the match stand.
    EXPECT_EQ(pageCounts(), (std::vector<int64_t>{128, 128, 128, 128, 128, 128, 128, 128, 1}));
    // Each page starts after the last key of the one before, all at the finalized head.
    const auto pages = node.requestsFor("state_getKeysPaged");
    // Walks the planted keys in map order beside the requests. This works because the state holds
    // nothing but these keys, all of equal length, so their hex text sorts as their bytes do.
    auto key = node.finalizedState().begin();
    EXPECT_TRUE(pages[0].params[2].isNull());
    for (size_t i = 1; i < pages.size(); ++i) {
        // The first page ends at index 127 and each later one 128 further, so the ninth request
        // starts after index 127 + 7 * 128 = 1023, the last key.
        std::advance(key, i == 1 ? 127 : 128);
        EXPECT_EQ(pages[i].params[2], Value(key->first)) << i;
    }
    for (const auto& p : pages) {
        EXPECT_EQ(p.params[0], Value(hex::encode(prefix)));
        EXPECT_EQ(p.params[3], Value(node.finalizedHead().hash));
    }
    // One value read for 1024 keys: the scan compares keys and fetches the value of the match
    // alone.
    EXPECT_EQ(node.requestsFor("state_getStorage").size(), 1u);
}

TEST_F(MapReader, OneKeyBeyondTheBoundFailsEvenWithAMatch) {
    // Together with the match below this makes 1025 keys, so the single-key request after the
    // eighth page finds one more.
    plantOthers(1024);
    node.finalizedState()[hex::encode(keyOf(7, suffix))] = "0x2a000000";
    EXPECT_EQ(read(), "Bad state: Finalized Twox64Concat map exceeds safety bound.");
    // No value was read, so the bound is settled before the match is used. A match in a scan cut
    // short could hide a second one.
    EXPECT_EQ(node.requestsFor("state_getStorage").size(), 0u);
}

// A node that answers a page of 128 with 1,100 keys would carry the scan past its bound unseen.
TEST_F(MapReader, APageLongerThanAskedIsRefused) {
    List keys;
    // The key with n = 7 matches and the others end in the prefix bytes, which do not. The match
    // sits in the oversized page, so a reader that took the page as it came could find it.
    for (uint32_t n = 0; n < 1100; ++n) keys.push_back(Value(hex::encode(keyOf(n, n == 7 ? suffix : prefix))));
    node.script("state_getKeysPaged", NodeScript::reply(Value(std::move(keys))), 1);
    node.finalizedState()[hex::encode(keyOf(7, suffix))] = "0x2a000000";
    EXPECT_EQ(read(), "Bad state: Finalized Twox64Concat map exceeds safety bound.");
    EXPECT_EQ(node.requestsFor("state_getStorage").size(), 0u);
}

TEST_F(MapReader, AShortPageEndsTheScanWithoutLookAhead) {
    plantOthers(5);
    node.finalizedState()[hex::encode(keyOf(7, suffix))] = "0x2a000000";
    EXPECT_EQ(read(), "0x2a000000");
    // Six keys are fewer than the 128 asked for, so the first page already shows the end of the
    // map.
    EXPECT_EQ(pageCounts(), std::vector<int64_t>{128});
}

TEST_F(MapReader, TwoMatchingKeysAreAmbiguous) {
    // Both keys end in the same account and differ only in the hash bytes. One account has one
    // hash, so the reader refuses to choose between the two values.
    node.finalizedState()[hex::encode(keyOf(7, suffix))] = "0x2a000000";
    node.finalizedState()[hex::encode(keyOf(8, suffix))] = "0x2b000000";
    EXPECT_EQ(read(), "Bad state: Ambiguous finalized Twox64Concat storage key.");
}

TEST_F(MapReader, AKeyOfAnotherLengthIsSkippedAndNothingFoundIsNone) {
    Bytes longer = keyOf(7, suffix);
    // The extra byte goes in just before the suffix. The key still starts with the prefix and ends
    // with the suffix, so only the check of its whole length can turn it down.
    longer.insert(longer.end() - static_cast<long>(suffix.size()), 0x00);
    node.finalizedState()[hex::encode(longer)] = "0x2a000000";
    EXPECT_EQ(read(), "none");
    EXPECT_EQ(node.requestsFor("state_getStorage").size(), 0u);
}

TEST_F(MapReader, AKeyOutsideThePrefixEndsTheScan) {
    // A node that hands out keys past the prefix: the scan stops at the first one.
    Bytes outside = keyOf(7, suffix);
    // Changing the last byte of the prefix puts the key just outside the map, though its ending
    // still matches.
    outside[prefix.size() - 1] ^= 0xff;
    node.script("state_getKeysPaged",
                NodeScript::reply(List{Value(hex::encode(outside)), Value(hex::encode(keyOf(8, suffix)))}), 1);
    node.finalizedState()[hex::encode(keyOf(8, suffix))] = "0x2a000000";
    // The second key of the page does match and its value is planted, so "none" shows that the
    // scan stopped at the first key and did not merely skip it.
    EXPECT_EQ(read(), "none");
}

// --- NelkNftReader -----------------------------------------------------------------------------

class NftReader : public FinalizedReaders {
protected:
    void SetUp() override {
        // Runs first because it makes the provider and the API that reader() hands on.
        FinalizedReaders::SetUp();
        settings = platform::settings::builtIn();
        settings.metadataGatewayOrigin = "https://gateway.example";
        // The CID comes from the built-in settings, which must hold at least one entry, so the
        // test follows the approved set when that changes.
        cid = settings.approvedNftMetadata.begin()->first;
        // The asset is read as it is on disk, because its SHA-256 has to equal the one approved
        // for this CID.
        object = zuvo::testing::readFileText(zuvo::testing::sourceDir() / "assets" / "nft_metadata" / (cid + ".json"));
        nft.collection = 4;
        nft.item = 9;
        nft.owner = accountKey(50);
        nft.reference = "ipfs://" + cid;
    }

    // Builds a reader whose resolver gets its bytes from memory and not from the gateway. The
    // object is copied at this point, so a test that wants other bytes has to change it before the
    // call.
    chain::NelkNftReader reader() {
        const std::string body = object;
        // The lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. The resolver has to keep that object until the task ends, and the
        // fixture must outlive both because of the captured this.
        auto resolver = std::make_shared<chain::ApprovedNftMetadataResolver>(
            settings, [this, body](std::string, size_t) -> QCoro::Task<std::vector<uint8_t>> {
                // Counted so that tests can show that a failure came before anything was fetched.
                ++fetches;
                co_return std::vector<uint8_t>(body.begin(), body.end());
            });
        return chain::NelkNftReader(provider, api, resolver);
    }
    // Gives the text of the failure for an item of the planted collection, or for the collection
    // itself when no item is passed.
    std::string readFailure(std::optional<uint32_t> item, std::string selected = "") {
        return failureOf(reader().read(nft.collection, item, std::move(selected)));
    }

    platform::settings::Settings settings;
    std::string cid;
    std::string object;
    NftEntries nft;
    int fetches = 0;
};

TEST_F(NftReader, OwnerReferenceAndMetadataFromTheFinalizedState) {
    nft.plantInto(node.finalizedState());
    const std::string owner = ss58::encode(nft.owner);
    const auto snapshot = runTask(reader().read(4, 9, owner));
    EXPECT_EQ(snapshot.finalizedHead, node.finalizedHead().hash);
    EXPECT_EQ(snapshot.owner, owner);
    // The owner is stored as a bare key, so the reader chooses the prefix. This pins the generic
    // form, whose addresses start with 5.
    EXPECT_TRUE(snapshot.owner.starts_with("5"));
    EXPECT_TRUE(snapshot.ownedBySelected);
    EXPECT_EQ(snapshot.reference, "ipfs://" + cid);
    // Compared with the approved hash from the settings, not with one worked out from the file
    // here.
    EXPECT_EQ(snapshot.metadata.sha256Hex, settings.approvedNftMetadata.at(cid).sha256);
    EXPECT_EQ(snapshot.metadata.json, platform::json::parse(object).asMap());
    expectAllReadsAtTheFinalizedHead();
}

TEST_F(NftReader, TheSameKeyInAnotherPrefixIsNotTheSelectedAccount) {
    nft.plantInto(node.finalizedState());
    // Ownership goes by the address text, not the key: the owner's own key written in prefix 0
    // does not count as the selected account.
    const auto snapshot = runTask(reader().read(4, 9, ss58::encode(nft.owner, 0)));
    EXPECT_EQ(snapshot.owner, ss58::encode(nft.owner));
    EXPECT_FALSE(snapshot.ownedBySelected);
}

TEST_F(NftReader, ACollectionReadsItsOwnEntries) {
    NftEntries collection = nft;
    // Without an item the entries are planted for the collection itself. The different owner seed,
    // 60 where the fixture has 50, shows whose entry was read.
    collection.item.reset();
    collection.owner = accountKey(60);
    collection.plantInto(node.finalizedState());
    const auto snapshot = runTask(reader().read(4, std::nullopt, ""));
    EXPECT_EQ(snapshot.owner, ss58::encode(accountKey(60)));
    EXPECT_EQ(snapshot.reference, "ipfs://" + cid);
}

TEST_F(NftReader, MissingEntriesAndReferencesHaveTheirOwnTexts) {
    // Nothing is planted yet, so these two checks have to come before the entries below.
    EXPECT_EQ(readFailure(std::nullopt), "Bad state: NFT collection does not exist.");
    EXPECT_EQ(readFailure(9), "Bad state: NFT item does not exist.");
    NftEntries bare = nft;
    // The entries now exist but carry no reference, which moves both reads on from "does not
    // exist" to the next error.
    bare.reference.reset();
    bare.plantInto(node.finalizedState());
    NftEntries bareCollection = bare;
    bareCollection.item.reset();
    bareCollection.plantInto(node.finalizedState());
    EXPECT_EQ(readFailure(std::nullopt), "Bad state: NFT collection has no metadata reference.");
    EXPECT_EQ(readFailure(9), "Bad state: NFT item has no metadata reference.");
    // All four reads failed before the metadata step, so the resolver never fetched.
    EXPECT_EQ(fetches, 0);
}

TEST_F(NftReader, EntriesOnlyInTheBestStateDoNotExist) {
    nft.plantInto(node.bestState());
    EXPECT_EQ(readFailure(9), "Bad state: NFT item does not exist.");
}

TEST_F(NftReader, TheHeadMustBeThirtyTwoBytesOfText) {
    nft.plantInto(node.finalizedState());
    // A number, a text of only two bytes and a null. All must give the same error as a node that
    // refuses the request.
    for (const Value& head : {Value(42), Value("0x1234"), Value()}) {
        // Removes the reply of the round before, so each round is answered by its own head.
        node.clearScripts();
        node.script("chain_getFinalizedHead", NodeScript::reply(head));
        EXPECT_EQ(readFailure(9), "Bad state: The finalized ZUVO head is unavailable.") << platform::json::toCompact(head);
    }
    node.clearScripts();
    node.script("chain_getFinalizedHead", NodeScript::error(-32000, "busy"));
    EXPECT_EQ(readFailure(9), "Bad state: The finalized ZUVO head is unavailable.");
    // This covers all four attempts: the planted item was never read at a head that had not passed
    // the check.
    EXPECT_EQ(node.count("state_getStorage"), 0u);
}

TEST_F(NftReader, ANodeErrorIsShownNotTakenForAMissingItem) {
    nft.plantInto(node.finalizedState());
    node.script("state_getStorage", NodeScript::error(-32000, "State already discarded"));
    // The item is planted, so "does not exist" would be a wrong answer. The node's message and
    // code have to reach the caller unchanged.
    EXPECT_EQ(readFailure(9), "Exception: state_getStorage failed: State already discarded (code -32000)");
}

TEST_F(NftReader, ResolverAndUtf8FailuresPassThrough) {
    // The reference has the right form but names a CID outside the approved set, so the resolver
    // refuses it without a fetch.
    nft.reference = "ipfs://bafkreiunknownunknownunknownunknownunknownunknownunknow";
    nft.plantInto(node.finalizedState());
    EXPECT_EQ(readFailure(9), "Bad state: NFT metadata CID is not in the approved NELK set.");
    // The byte FF cannot occur in valid UTF-8, so the reference fails as text before its CID is
    // looked at. Collection and item stay the same, so planting again replaces the reference
    // above.
    nft.reference = std::string("ipfs://\xFF");
    nft.plantInto(node.finalizedState());
    EXPECT_THAT(readFailure(9), ::testing::StartsWith("FormatException: Invalid UTF-8"));
    EXPECT_EQ(fetches, 0);
}

} // namespace
