// The post-state checks of reviewed operations, against entries planted only in the node's
// finalized state: confirmed only from what the entries prove, never contradicted, and never
// concluded from a read that failed.
#include "chain/nelk/nelk_call_plan.h"
#include "chain/nelk/nelk_chain_services.h"
#include "chain/nelk/nelk_post_state_checks.h"
#include "chain/phase6b/utc_time.h"
#include "platform/errors/errors.h"
#include "platform/keys/ss58.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "support/chain_state/chain_state.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zuvo;
using chain::NelkCallFactory;
using chain::NelkCallPlan;
using chain::phase6b::PostStateVerification;
using chain::phase6b::PostStateVerificationStatus;
using chain::phase6b::TransactionLifecycleRecord;
using chain::phase6b::TransactionIntent;
using platform::json::BigInt;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::StatePlanter;
namespace ss58 = platform::keys::ss58;
using Nfts = generated::pallets::nfts::Queries;
using Status = PostStateVerificationStatus;

// The two texts are also the exact form in which the checks report an owner, so the expected
// details below paste them in unchanged.
const std::string kSelected = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
const std::string kOther = "5H678hKaU5YfM8LtzXNT5Pn5VbjsgT4x8LWkdkKK2Nc2Dtpk";

// Gives the bare account bytes and drops the address prefix. Two texts of one account in different
// prefixes therefore give the same bytes, which lets a test plant an owner and name it in another
// form.
std::array<uint8_t, 32> accountOf(const std::string& address) {
    return ss58::decode(address).publicKey;
}

// Gives each test its own node, clock, settings and provider. A test plants entries with the put
// methods, builds a verifier, and runs it through verify(), whose status, time and details it then
// compares.
class PostStateCheck : public ::testing::Test {
protected:
    // The settings hold a plain pointer to the fixture's clock, which is why checkedAt can be
    // compared with clock.utcNow() for equality.
    void SetUp() override {
        settings = platform::settings::builtIn();
        settings.clock = &clock;
        clock.setUtc(std::chrono::sys_days{std::chrono::December / 14 / 2026} + std::chrono::hours(13));
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
        api = std::make_shared<generated::zuvo::Zuvo>(provider);
    }
    // Closes the provider while the node is still there, since members are destroyed only after
    // TearDown.
    void TearDown() override { runTask(provider->close()); }

    /// The checks never look at the record; any finalized record will do.
    TransactionLifecycleRecord record() const {
        return TransactionLifecycleRecord::preparing(chain::phase6b::toUtcTime(clock.utcNow()),
                                                     TransactionIntent("Nfts", "buy_item", {}, kSelected), true);
    }
    // Runs the verifier to its end on the calling thread. An error from a read comes out of here
    // as an exception, which the failure tests rely on.
    PostStateVerification verify(const chain::NelkPostStateVerifier& verifier) {
        return runTask(verifier(record()));
    }
    // The comparison is on compact JSON text, so the order of the keys counts, and so does the
    // difference between the text "5" and the number 5.
    std::string details(const PostStateVerification& v) const { return platform::json::toCompact(v.details()); }

    StatePlanter finalized() { return StatePlanter(node.finalizedState()); }
    // Only the owner is set; the other fields keep their empty defaults. The owner is stored as
    // account bytes, so the prefix of the address given here is lost.
    void putItem(uint32_t collection, uint32_t item, const std::string& owner) {
        Nfts::ItemDetails details{};
        details.owner = Nfts::AccountId32(accountOf(owner));
        finalized().put(Nfts::kItem, collection, item, details);
    }
    // A price of 0 still plants an entry, which is not the same as no entry: the first is reported
    // as "0", the second as null.
    void putPrice(uint32_t collection, uint32_t item, uint64_t price) {
        finalized().put(Nfts::kItemPriceOf, collection, item, Nfts::ItemPrice{generated::engine::U128(price), {}});
    }
    // The values match the plan createSwap(1, 2, 3, nullopt, 5, true, 900): desired collection 3,
    // no desired item, 5 in the send direction, deadline 900. Change one side and the other must
    // follow, or "swap created" is no longer confirmed. The swap is returned so that the caller
    // can build the expected JSON from it.
    Nfts::PendingSwap putSwap(uint32_t collection, uint32_t item) {
        using Direction = generated::types::pallet_nfts::types::price_direction::PriceDirection;
        const Nfts::PendingSwap swap{3, std::nullopt,
                                     Txs::PriceWithDirection{generated::engine::U128(5), Direction::send}, 900};
        finalized().put(Nfts::kPendingSwapOf, collection, item, swap);
        return swap;
    }
    using Txs = generated::pallets::nfts::Txs;

    // Declared first and so destroyed last, after the provider that talks to it.
    zuvo::testing::TestNode node;
    zuvo::testing::FakeClock clock;
    platform::settings::Settings settings;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
};

TEST_F(PostStateCheck, ARewardPageIsConfirmedOnlyOnceClaimed) {
    chain::SecurityBudgetClaimSnapshot gate;
    gate.era = 5;
    gate.page = 0;
    // The entries below are planted by account bytes while the gate names the same account in
    // prefix 0. The claimed case can pass only if the check matches the account and not the text.
    gate.validator = ss58::encode(accountOf(kSelected), 0);  // the gate's text, in any prefix
    struct Case {
        const char* what;
        bool claimed;
        Status status;
    } cases[] = {
        {"claimed", true, Status::confirmed},
        {"still unclaimed", false, Status::inconclusive},
    };
    for (const Case& c : cases) {
        node.finalizedState().clear();
        // Validator and claimed are set here; everything else stays at the helper's defaults,
        // which have to fit the gate's era 5 and page 0 and the liability of 250000 expected
        // below.
        zuvo::testing::RewardPageEntries entries;
        entries.validator = accountOf(kSelected);
        entries.claimed = c.claimed;
        entries.plantInto(node.finalizedState());
        const PostStateVerification v = verify(chain::rewardPostStateVerifier(provider, api, settings, gate));
        EXPECT_EQ(v.status(), c.status) << c.what;
        EXPECT_EQ(v.checkedAt(), chain::phase6b::toUtcTime(clock.utcNow())) << c.what;
        // The liability is reported whether or not the page is claimed, so an inconclusive result
        // still shows what was read.
        EXPECT_EQ(details(v), std::string(R"({"finalizedHead":"[REDACTED]","claimed":)") +
                                  (c.claimed ? "true" : "false") + R"(,"eraLiability":"250000"})")
            << c.what;
    }
    // The unclaimed entries of the last case are still planted. The error reply is the one
    // difference, and it turns an inconclusive result into a thrown error.
    node.script("state_getStorage", NodeScript::error(-32000, "unavailable"));
    EXPECT_THROW(verify(chain::rewardPostStateVerifier(provider, api, settings, gate)), platform::errors::Error);
}

TEST_F(PostStateCheck, AnNftActionIsConfirmedOnlyByTheEntriesItChanged) {
    const NelkCallFactory factory(api);
    const std::string selectedInPrefix0 = ss58::encode(accountOf(kSelected), 0);
    // Lives outside the table because the JSON of a planted swap is known only when the row's
    // plant function runs, after the table has been built.
    std::string swapJson;
    struct Case {
        const char* what;
        // Called by the loop after the state is cleared, not while the table is built. An empty
        // function leaves the state without entries.
        std::function<void()> plant;
        NelkCallPlan plan;
        std::string selected;
        Status status;
        // Left empty when the details hold nothing more, as for a plan of another call, or when
        // the loop fills it in from swapJson.
        std::string added;  ///< the details after "finalizedHead"
    } cases[] = {
        {"listing removed", [] {}, factory.setPrice(1, 2, std::nullopt, std::nullopt), kSelected, Status::confirmed,
         R"("price":null)"},
        {"listing not removed", [&] { putPrice(1, 2, 5); }, factory.setPrice(1, 2, std::nullopt, std::nullopt),
         kSelected, Status::inconclusive, R"("price":"5")"},
        {"listed at 0", [&] { putPrice(1, 2, 0); }, factory.setPrice(1, 2, BigInt(0), std::nullopt), kSelected,
         Status::confirmed, R"("price":"0")"},
        {"listed at 5", [&] { putPrice(1, 2, 5); }, factory.setPrice(1, 2, BigInt(5), std::nullopt), kSelected,
         Status::confirmed, R"("price":"5")"},
        {"listed at another price", [&] { putPrice(1, 2, 6); }, factory.setPrice(1, 2, BigInt(5), std::nullopt),
         kSelected, Status::inconclusive, R"("price":"6")"},
        {"no listing at 5", [] {}, factory.setPrice(1, 2, BigInt(5), std::nullopt), kSelected, Status::inconclusive,
         R"("price":null)"},
        {"bought", [&] { putItem(3, 4, kSelected); }, factory.buyItem(BigInt(9), 3, 4), kSelected, Status::confirmed,
         R"("owner":")" + kSelected + "\""},
        {"owned by another", [&] { putItem(3, 4, kOther); }, factory.buyItem(BigInt(9), 3, 4), kSelected,
         Status::inconclusive, R"("owner":")" + kOther + "\""},
        {"item absent", [] {}, factory.buyItem(BigInt(9), 3, 4), kSelected, Status::inconclusive, R"("owner":null)"},
        {"selected address in prefix 0", [&] { putItem(3, 4, kSelected); }, factory.buyItem(BigInt(9), 3, 4),
         selectedInPrefix0, Status::inconclusive, R"("owner":")" + kSelected + "\""},
        {"swap created",
         [&] { swapJson = platform::json::toCompact(generated::engine::toJson(putSwap(1, 2))); },
         factory.createSwap(1, 2, 3, std::nullopt, BigInt(5), true, 900), kSelected, Status::confirmed, ""},
        {"no swap", [] {}, factory.createSwap(1, 2, 3, std::nullopt, BigInt(5), true, 900), kSelected,
         Status::inconclusive, R"("pendingSwap":null)"},
        {"swap claimed and cleared", [&] { putItem(3, 4, kSelected); }, factory.claimSwap(1, 2, 3, 4, std::nullopt, false),
         kSelected, Status::confirmed, R"("receivedOwner":")" + kSelected + R"(","pendingSwapCleared":true)"},
        {"swap claimed but left",
         [&] {
             // Ownership alone would look like success: the selected account holds item 4 of
             // collection 3.
             putItem(3, 4, kSelected);
             // The leftover swap sits under the received item (3, 4), not the sent item (1, 2),
             // because that is where the claimed swap was pending.
             putSwap(3, 4);
         },
         factory.claimSwap(1, 2, 3, 4, std::nullopt, false), kSelected, Status::inconclusive,
         R"("receivedOwner":")" + kSelected + R"(","pendingSwapCleared":false)"},
        {"another call", [&] { putItem(3, 4, kSelected); }, factory.claimRewardPage(5, 0, kSelected), kSelected,
         Status::inconclusive, ""},
    };
    // Taken by non-const reference because the loop may write the row's expected details.
    for (Case& c : cases) {
        node.finalizedState().clear();
        // Without this, the swap text of an earlier row would replace the expected details of
        // every later one.
        swapJson.clear();
        c.plant();
        if (!swapJson.empty()) c.added = R"("pendingSwap":)" + swapJson;
        const PostStateVerification v =
            verify(chain::nftPostStateVerifier(provider, api, settings, c.plan, c.selected));
        EXPECT_EQ(v.status(), c.status) << c.what;
        EXPECT_EQ(v.checkedAt(), chain::phase6b::toUtcTime(clock.utcNow())) << c.what;
        const std::string head = R"({"finalizedHead":"[REDACTED]")";
        // With "price":"5" added, the expected text is {"finalizedHead":"[REDACTED]","price":"5"}.
        // With nothing added, the brace closes right after the head.
        EXPECT_EQ(details(v), c.added.empty() ? head + "}" : head + "," + c.added + "}") << c.what;
    }
}

TEST_F(PostStateCheck, AnNftReadThatFailsConcludesNothing) {
    const NelkCallFactory factory(api);
    struct Case {
        const char* what;
        NelkCallPlan plan;
        // Picks which read fails. Claiming a swap reads the owner first and the swap second, so 1
        // lets the owner through and fails the swap.
        int answeredBefore;  ///< storage reads answered normally before the failing one
    } cases[] = {
        {"price read", factory.setPrice(1, 2, std::nullopt, std::nullopt), 0},
        {"owner read", factory.buyItem(BigInt(9), 3, 4), 0},
        {"swap read", factory.createSwap(1, 2, 3, std::nullopt, std::nullopt, false, 900), 0},
        {"swap read after the owner", factory.claimSwap(1, 2, 3, 4, std::nullopt, false), 1},
    };
    for (const Case& c : cases) {
        // Drops replies an earlier row may have left unused, which would otherwise shift the
        // failure to a different read.
        node.clearScripts();
        node.finalizedState().clear();
        // With the item owned by the selected account, the purchase would be confirmed and the
        // claim would look complete if the failed read were taken for an answer.
        putItem(3, 4, kSelected);
        // A delay of zero is a normal answer that uses up one scripted reply, so the error queued
        // next meets the following read.
        if (c.answeredBefore > 0)
            node.script("state_getStorage", NodeScript::delayed(std::chrono::milliseconds(0)), c.answeredBefore);
        // Limited to one reply, so just the chosen read fails. A check that swallowed the error
        // would return a result, and the missing exception would fail the test.
        node.script("state_getStorage", NodeScript::error(-32000, "unavailable"), 1);
        EXPECT_THROW(verify(chain::nftPostStateVerifier(provider, api, settings, c.plan, kSelected)),
                     platform::errors::Error)
            << c.what;
    }
    node.clearScripts();
    // The head comes before the entries, so a purchase that the planted owner would confirm still
    // ends in an error.
    node.script("chain_getFinalizedHead", NodeScript::error(-32000, "x"));
    // Caught by hand, not with EXPECT_THROW, because the text matters: it is the check's own
    // message and does not carry the node's "x".
    try {
        verify(chain::nftPostStateVerifier(provider, api, settings, factory.buyItem(BigInt(9), 3, 4), kSelected));
        ADD_FAILURE() << "no error";
    } catch (const platform::errors::Error& e) {
        EXPECT_EQ(e.text(), "Bad state: The finalized ZUVO head is unavailable.");
    }
}

} // namespace
