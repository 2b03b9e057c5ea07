// The reviewed-operation executor against the test node: pricing authenticates first, proves the
// runtime, and never shows the node a valid signature; a refusal anywhere leaves nothing behind.
// Submission checks the ceiling before the journal, authenticates again, signs once with a fee
// checked afresh, and goes through the runner to a journalled end.
#include "chain/nelk/nelk_call_plan.h"
#include "chain/nelk/nelk_phrase_holder.h"
#include "chain/nelk/nelk_post_state_checks.h"
#include "chain/nelk/nelk_transaction_executor.h"
#include "chain/phase6b/utc_time.h"
#include "platform/errors/errors.h"
#include "platform/keys/ss58.h"
#include "platform/tx/transaction_payload.h"
#include "signing_test_support.h"
#include "support/chain_state/chain_state.h"
#include "support/events/event_list.h"
#include "support/store/fake_secure_store.h"

#include <functional>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using chain::NelkCallFactory;
using chain::NelkCallPlan;
using chain::NelkPreparedReview;
using chain::NelkTransactionExecutor;
using platform::json::BigInt;
using chain::phase6b::Phase6bTransactionJournal;
using chain::phase6b::PostStateVerification;
using chain::phase6b::PostStateVerificationStatus;
using chain::phase6b::TransactionIntent;
using chain::phase6b::TransactionLifecycleRecord;
using chain::phase6b::TransactionLifecycleState;
using platform::json::Map;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;

/// An authentication callback that answers `phrase` and notes every reason it was asked with.
chain::NelkAuthenticate answering(std::optional<std::string> phrase, std::vector<std::string>& reasons) {
    // The callback copies `phrase` but refers to the caller's `reasons`, so that vector must
    // outlive it. The copy is returned, not moved out, so a callback asked twice gives the same
    // answer twice. An empty `phrase` stands for a user who declines.
    return [phrase, &reasons](std::string reason) -> QCoro::Task<std::optional<std::string>> {
        reasons.push_back(std::move(reason));
        co_return phrase;
    };
}

// Shared ground for the tests of both stages. It runs the executor over the scripted node and a
// fake store, and keeps the prompts in `reasons` so that a test can check their text and order.
// `reasons` gathers over a whole test, so a test that loops over rows has to clear it where the
// count matters.
class ReviewedOperation : public SigningNode {
protected:
    // Built anew on each call from the same arguments, so two calls give plans whose hex and
    // encoding can be compared. The last argument is the item number, which one submission test
    // varies to get separate intents.
    NelkCallPlan plan() const { return NelkCallFactory(api).buyItem(BigInt(1000), 3, 4); }

    // Runs the pricing stage to its end with a new executor, so nothing carries over between calls
    // except through the fixture's node, journal and settings. The result is empty when the
    // authentication is declined.
    std::optional<NelkPreparedReview> prepare(std::optional<std::string> phrase) {
        return runTask(NelkTransactionExecutor(provider, api, journal, settings)
                           .prepareReview(answering(std::move(phrase), reasons), plan(), kAddress));
    }
    /// The failure's text form, or "priced".
    std::string prepareOutcome(std::optional<std::string> phrase) {
        // Catches the platform's own errors alone; an exception of another kind escapes and fails
        // the test instead of passing as an outcome.
        try {
            prepare(std::move(phrase));
            return "priced";
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }
    // Counts by the method prefix, not by one name, so a submission by another `author_` route
    // would be noticed too. Each comparison adds 0 or 1.
    size_t authorRequests() const {
        size_t n = 0;
        for (const auto& r : node.requests()) n += r.method.starts_with("author_");
        return n;
    }

    std::vector<std::string> reasons;
    zuvo::testing::FakeSecureStore store;
    // The journal is built on `store`, so `store` has to stay declared before it: members are
    // constructed in that order and destroyed in reverse.
    std::shared_ptr<Phase6bTransactionJournal> journal = std::make_shared<Phase6bTransactionJournal>(store);
};

TEST_F(ReviewedOperation, ADeclinedAuthenticationGivesNothingAndSendsNothing) {
    EXPECT_EQ(prepare(std::nullopt), std::nullopt);
    EXPECT_EQ(reasons, std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee"});
    // An empty request log shows that the prompt comes before even the first read from the node.
    EXPECT_TRUE(node.requests().empty());
}

TEST_F(ReviewedOperation, PricesThroughThePlaceholderQueryOnly) {
    // The fee arrives here as hex text: 0x3e8 is 3*256 + 14*16 + 8 = 1000, the number expected in
    // the review. Other tests give it as decimal text.
    node.queryInfo = Map{{"partialFee", "0x3e8"}};
    const std::optional<NelkPreparedReview> review = prepare(kPhrase);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->fee, 1000);
    EXPECT_EQ(review->signerAddress, kAddress);
    EXPECT_EQ(review->callHex, plan().callHex());
    EXPECT_EQ(review->plan.title, "Buy the listed NFT");
    EXPECT_EQ(reasons, std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee"});

    // The node saw the priced extrinsic only with a signature that does not verify, and nothing
    // that could be submitted.
    EXPECT_EQ(authorRequests(), 0u);
    const auto queries = node.requestsFor("payment_queryInfo");
    // Asserted before the loop, since the loop's checks would pass unnoticed over an empty list.
    ASSERT_EQ(queries.size(), 1u);
    for (const auto& query : queries) {
        // The first parameter of the fee query is the whole extrinsic in hex. Decoding it shows
        // that the real signer and the real call were priced, so the fee belongs to this operation
        // although the signature fails to verify.
        const std::vector<uint8_t> priced = platform::hex::decode(query.params.at(0).asString());
        const auto decoded = zuvo::testing::decodeSignedExtrinsic(priced);
        EXPECT_EQ(decoded.signerAddress(), kAddress);
        EXPECT_EQ(decoded.call, plan().call.encode());
        EXPECT_FALSE(zuvo::testing::hasValidSignature(priced, node));
    }
}

TEST_F(ReviewedOperation, StopsWithTheTextOfWhatFailed) {
    const std::string nextIndex = "system_accountNextIndex";
    // `nonceReads` tells how far pricing got before it stopped. With 0 it ended before the nonce
    // was asked for, as with a foreign phrase or a syncing node; with 1 the nonce had been read
    // and the fee query was what failed.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string phrase;
        std::string text;
        size_t nonceReads;
    } cases[] = {
        {"another account's phrase", [] {}, kOtherPhrase,
         "Bad state: Stored signing material does not match the selected account. Nothing was signed.", 0},
        {"the fee query fails", [&] { node.script("payment_queryInfo", NodeScript::error(-32000, "x")); }, kPhrase,
         "Bad state: The exact NELK fee could not be estimated.", 1},
        {"no partial fee", [&] { node.queryInfo = Map{{"weight", 1}}; }, kPhrase,
         "Bad state: The exact NELK fee could not be estimated.", 1},
        {"a syncing node",
         [&] { node.health = Map{{"peers", 1}, {"isSyncing", true}, {"shouldHavePeers", true}}; }, kPhrase,
         "Bad state: ZUVO endpoint is still syncing.", 0},
    };
    for (const Case& c : cases) {
        reset();
        // A healthy node is set first and the row's change is applied after it. In the other order
        // the syncing row would be overwritten here and would price normally.
        node.health = Map{{"peers", 1}, {"isSyncing", false}, {"shouldHavePeers", true}};
        c.change();
        EXPECT_EQ(prepareOutcome(c.phrase), c.text) << c.what;
        EXPECT_EQ(node.count(nextIndex), c.nonceReads) << c.what;
        EXPECT_EQ(authorRequests(), 0u) << c.what;
    }
}

// `take` hands the phrase over and empties the holder, so a second `take` gives nothing until
// `hold` is called again. `clear` drops the phrase without handing it out, and the holder can be
// refilled after either.
TEST(NelkPhraseHolder, GivesItsPhraseOutForOneSigningOnly) {
    chain::NelkPhraseHolder holder;
    holder.hold(kPhrase);
    EXPECT_TRUE(holder.holds());
    EXPECT_EQ(holder.take(), kPhrase);
    EXPECT_FALSE(holder.holds());
    EXPECT_EQ(holder.take(), std::nullopt);
    holder.hold(kPhrase);
    holder.clear();
    EXPECT_EQ(holder.take(), std::nullopt);
}

/// A node that puts each watched submission into a new block with ExtrinsicSuccess and reports
/// it in that block, then finalized.
class ReviewedSubmission : public ReviewedOperation {
protected:
    // The base set-up runs first because the hook is installed on the node it prepares. Tests that
    // need no successful submission share the hook harmlessly, since it runs when a watched
    // submission arrives.
    void SetUp() override {
        ReviewedOperation::SetUp();
        node.setWatchHook([](const zuvo::testing::WatchedSubmission& submission, zuvo::testing::TestNode& n) {
            namespace ev = zuvo::testing::events;
            // The success event is tied to extrinsic 0 of the new block. The returned block is
            // kept and named in both later notices, so inclusion and finality speak of the same
            // block.
            const std::string block = n.addBlockWith(
                submission.extrinsic, ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())}));
            return std::vector<zuvo::testing::WatchNotice>{zuvo::testing::WatchNotice::of("ready"),
                                                           zuvo::testing::WatchNotice::of("inBlock", block),
                                                           zuvo::testing::WatchNotice::of("finalized", block)};
        });
    }
    // Makes a review by hand, without the pricing stage. A test can thus choose the reviewed fee
    // freely, and the prompts in `reasons` come from the submission alone.
    NelkPreparedReview review(BigInt fee) const { return {plan(), kAddress, std::move(fee), plan().callHex()}; }

    /// A check that confirms without reading anything.
    static NelkTransactionExecutor::VerifyPostState confirming() {
        return [](TransactionLifecycleRecord) -> QCoro::Task<PostStateVerification> {
            co_return PostStateVerification(PostStateVerificationStatus::confirmed, std::nullopt, {});
        };
    }
    // Runs a submission with `kCeiling` as the approved limit. The observer appends the state of
    // each record it is shown, so `states` holds the path in order; it is not cleared here, and a
    // test with several submissions must do so itself. By default the phrase is right and the
    // post-state check confirms.
    TransactionLifecycleRecord submit(NelkPreparedReview reviewed, std::optional<std::string> phrase = kPhrase,
                                      NelkTransactionExecutor::VerifyPostState verify = confirming()) {
        return runTask(NelkTransactionExecutor(provider, api, journal, settings)
                           .submitReviewed(answering(std::move(phrase), reasons), kCeiling,
                                           [this](const TransactionLifecycleRecord& r) { states.push_back(r.state()); },
                                           std::move(reviewed), std::move(verify)));
    }
    /// The failure's text form, or the final state's name.
    std::string submitOutcome(NelkPreparedReview reviewed, std::optional<std::string> phrase = kPhrase) {
        // Two kinds of failure stay distinguishable: an attempt that ends in a failed record
        // without throwing gives the state's name, "failed", while a thrown platform error gives
        // its text.
        try {
            return std::string(chain::phase6b::name(submit(std::move(reviewed), std::move(phrase)).state()));
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }

    // The limit for the boundary cases: a fresh fee of 5000000000 equals it and passes, 5000000001
    // is one unit over and is refused.
    inline static const BigInt kCeiling{5'000'000'000LL};
    std::vector<TransactionLifecycleState> states;
};

TEST_F(ReviewedSubmission, TheReviewedFeeMustNotExceedTheCeiling) {
    EXPECT_EQ(submitOutcome(review(kCeiling + 1)), "Bad state: The reviewed fee exceeds the approved ceiling.");
    // No store call, no node request and no prompt: the ceiling is compared before anything else
    // is touched, so the same fixture can go on to the accepted case below without a reset.
    EXPECT_TRUE(store.calls().empty());
    EXPECT_TRUE(node.requests().empty());
    EXPECT_TRUE(reasons.empty());

    // The fresh fee of the signed bytes may equal the ceiling too.
    node.queryInfo = Map{{"partialFee", "5000000000"}};
    EXPECT_EQ(submitOutcome(review(kCeiling)), "succeeded");
    EXPECT_EQ(node.submittedExtrinsics().size(), 1u);
}

TEST_F(ReviewedSubmission, AFreshFeeAboveTheCeilingOrMissingSubmitsNothing) {
    // The reviewed fee is 1 in these rows, far below the ceiling, so the first check passes and
    // the refusal comes from the fee asked again during submission. A missing fee and an error
    // reply are refused with the same text as one that is too high.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"one unit above", [&] { node.queryInfo = Map{{"partialFee", "5000000001"}}; }},
        {"no fee", [&] { node.queryInfo = Map{{"weight", 1}}; }},
        {"an error reply", [&] { node.script("payment_queryInfo", NodeScript::error(-32000, "x")); }},
    };
    int item = 0;
    for (const Case& c : cases) {
        reset();
        c.change();
        // Without this, a row that reported no state at all would pass the check of the last state
        // on what the previous row left behind.
        states.clear();
        // Each row its own intent: a failed record leaves the next one free anyway.
        NelkPreparedReview reviewed = review(BigInt(1));
        reviewed.plan = NelkCallFactory(api).buyItem(BigInt(1000), 3, ++item);
        EXPECT_EQ(submitOutcome(reviewed), "Bad state: The fresh fee is unavailable or exceeds the approved ceiling.")
            << c.what;
        // The call throws, yet the observer has already seen the attempt end as failed, so the
        // refusal does not leave it unresolved.
        EXPECT_EQ(states.back(), TransactionLifecycleState::failed) << c.what;
        EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 0u) << c.what;
        EXPECT_TRUE(node.submittedExtrinsics().empty()) << c.what;
    }
}

// Declining is an outcome and not an error: the submission returns a failed record. The exact list
// of states shows that signing was not entered, and the nonce count that none was asked for.
TEST_F(ReviewedSubmission, ADeclinedSigningAuthenticationEndsFailedBeforeAnyNonce) {
    EXPECT_EQ(submitOutcome(review(BigInt(1)), std::nullopt), "failed");
    EXPECT_EQ(reasons, std::vector<std::string>{"Authenticate to sign Nfts.buy_item"});
    EXPECT_EQ(states, (std::vector<TransactionLifecycleState>{TransactionLifecycleState::awaitingAuthentication,
                                                              TransactionLifecycleState::failed}));
    EXPECT_EQ(node.count("system_accountNextIndex"), 0u);
    EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 0u);
}

TEST_F(ReviewedSubmission, PricesThenSubmitsOneValidSignatureAfterTheSecondAuthentication) {
    // The item ends with the signer: the NFT check confirms the purchase.
    zuvo::testing::NftEntries{3, 4u, platform::keys::ss58::decode(kAddress).publicKey, std::nullopt}.plantInto(
        node.finalizedState());
    const auto reviewed = prepare(kPhrase);
    ASSERT_TRUE(reviewed);
    EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 0u);

    // The review from the first stage is passed on as it came, and the real NFT check replaces the
    // confirming stub. That check looks for the owner planted above, which is why the entry is
    // placed in the finalized state beforehand.
    const TransactionLifecycleRecord record =
        submit(*reviewed, kPhrase, chain::nftPostStateVerifier(provider, api, settings, reviewed->plan, kAddress));
    EXPECT_EQ(record.state(), TransactionLifecycleState::succeeded);
    EXPECT_EQ(reasons, (std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee",
                                                 "Authenticate to sign Nfts.buy_item"}));
    ASSERT_EQ(node.submittedExtrinsics().size(), 1u);
    EXPECT_TRUE(zuvo::testing::hasValidSignature(node.submittedExtrinsics().front(), node));
    EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 1u);
    // Both prices were asked with a signature that does not verify.
    const auto queries = node.requestsFor("payment_queryInfo");
    // One query comes from the estimate and one from the fresh fee check during submission, so two
    // are expected although a single extrinsic was sent.
    EXPECT_EQ(queries.size(), 2u);
    for (const auto& query : queries) {
        EXPECT_FALSE(zuvo::testing::hasValidSignature(platform::hex::decode(query.params.at(0).asString()), node));
    }
    // The recorded hash is compared with one computed from the bytes the node received, so a
    // record that described other bytes than those sent would be caught.
    EXPECT_EQ(record.txHash(), platform::tx::extrinsicHash(node.submittedExtrinsics().front()));
    EXPECT_EQ(record.postStateVerification().status(), PostStateVerificationStatus::confirmed);
}

// The journal comes before the user and the node: one that cannot be read or written, or that
// holds two unresolved attempts of this operation, stops it with its own error before the
// authentication prompt.
TEST_F(ReviewedSubmission, JournalTroubleStopsTheOperationBeforeAuthentication) {
    const std::string name(Phase6bTransactionJournal::kRecordName);
    const TransactionIntent intent("Nfts", "buy_item", plan().argumentsSummary, kAddress);
    // Walks a record through the states up to `unknownNeedsVerification`, giving the transaction
    // hash and submission time at the submitting step. `second` shifts the creation time, so two
    // records of one intent differ: the record id is derived from the intent key and the creation
    // time.
    const auto unresolvedAt = [&](int second) {
        chain::phase6b::TransitionEvidence submission;
        submission.txHash = "0x" + std::string(64, 'a');
        submission.submittedAt = chain::phase6b::toUtcTime(settings.clock->utcNow());
        const auto createdAt = chain::phase6b::toUtcTime(settings.clock->utcNow()) + std::chrono::seconds(second);
        return TransactionLifecycleRecord::preparing(createdAt, intent, true)
            .transitionTo(TransactionLifecycleState::awaitingAuthentication)
            .transitionTo(TransactionLifecycleState::signing)
            .transitionTo(TransactionLifecycleState::submitting, submission)
            .transitionTo(TransactionLifecycleState::unknownNeedsVerification);
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string text;
    } cases[] = {
        {"an undecodable journal", [&] { store.put(name, "{\"schemaVersion\":4,\"records\":["); },
         "The transaction journal could not be decoded safely."},
        {"a store that refuses writes", [&] { store.failWritesOf(name); },
         "Exception: fake store failure on \"" + name + "\""},
        {"two unresolved attempts of the operation",
         [&] { store.put(name, chain::phase6b::TransactionLifecycleCodec::encode({unresolvedAt(1), unresolvedAt(2)})); },
         "Bad state: Multiple unresolved submissions exist for intent " + intent.key() +
             ". Every record must be reconciled before retry."},
    };
    for (const Case& c : cases) {
        // Node log, prompts and store outlast a row, so they are put back before the next one.
        // Otherwise the refused writes of the second row would still be in force for the third,
        // which needs its journal to be read.
        reset();
        node.clearLog();
        reasons.clear();
        store.failWhen({});
        store.put(name, "");
        c.arrange();
        EXPECT_EQ(submitOutcome(review(BigInt(1))), c.text) << c.what;
        EXPECT_TRUE(reasons.empty()) << c.what;
        EXPECT_TRUE(node.requests().empty()) << c.what;
    }
}

TEST_F(ReviewedSubmission, AnUnresolvedRecordOfTheSameIntentRefusesAndSubmitsNothing) {
    // Pallet, call, argument summary and signer match what `plan()` submits, so this intent has
    // the same key as the new attempt. A difference in one of them would make it another intent,
    // and the refusal would not be tested.
    const TransactionIntent intent("Nfts", "buy_item", plan().argumentsSummary, kAddress);
    chain::phase6b::TransitionEvidence submission;
    submission.txHash = "0x" + std::string(64, 'a');
    submission.submittedAt = chain::phase6b::toUtcTime(settings.clock->utcNow());
    const auto unresolved =
        TransactionLifecycleRecord::preparing(chain::phase6b::toUtcTime(settings.clock->utcNow()), intent, true)
            .transitionTo(TransactionLifecycleState::awaitingAuthentication)
            .transitionTo(TransactionLifecycleState::signing)
            .transitionTo(TransactionLifecycleState::submitting, submission)
            .transitionTo(TransactionLifecycleState::unknownNeedsVerification);
    runTask(journal->upsert(unresolved));
    // The upsert above has itself written to the store. Counting from here leaves that write out
    // of the check at the end.
    const size_t writesBefore = store.calls().size();
    EXPECT_THROW(submit(review(BigInt(1))), chain::phase6b::DuplicateSubmissionException);
    EXPECT_TRUE(reasons.empty());
    EXPECT_TRUE(node.requests().empty());
    // Only the journal's load: nothing new was written.
    for (size_t i = writesBefore; i < store.calls().size(); ++i) {
        EXPECT_NE(store.calls()[i].kind, zuvo::testing::FakeSecureStore::Call::Kind::Write);
    }
}

} // namespace
