// The submit-and-watch runner against the test node: journal before act, the status sequences
// and their ends, evidence and submission failures, the confirmation window on a hand-moved
// clock, the duplicate guard and the build gate.
#include "runner_test_support.h"

#include "chain/fee_query.h"
#include "platform/errors/errors.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace zuvo;
using namespace zuvo::testing::runner;
namespace ev = zuvo::testing::events;
using phase6b::Phase6bTransactionRunner;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;
using zuvo::testing::WatchedSubmission;
using zuvo::testing::WatchNotice;
using platform::json::Value;

// The whole text is compared with what() of the exception. The same words are expected when a
// different intent is refused because another submission still runs, so a change of wording in the
// runner has to be made here as well.
const std::string kDuplicate = "A transaction for this intent is already active or needs verification.";

// --- Journal before act ----------------------------------------------------------------------------

class RunnerJournal : public RunnerRig {};

// Each step reads the store from inside its own callback, so `seen` holds what was stored at the
// moment the step ran and not what the record became later. The order of the strings also proves
// the order of the steps, and comparing the whole list proves that each ran once.
TEST_F(RunnerJournal, EveryStepFindsItsStateAlreadyJournalled) {
    std::vector<std::string> seen;
    authenticate = [this, &seen] {
        seen.push_back("authenticate with " + std::string(phase6b::name(storedRecords(store).at(0).state())));
        return _value(true);
    };
    sign = [this, &seen](chain::ZuvoSigningContext) {
        seen.push_back("sign with " + std::string(phase6b::name(storedRecords(store).at(0).state())));
        return _signed(nextExtrinsic());
    };
    std::string blockHash;
    node.setWatchHook([&](const WatchedSubmission& s, TestNode& n) {
        // What the node received is already journalled, with its hash, before the node answers.
        const auto stored = storedRecords(store).at(0);
        seen.push_back("node received with " + std::string(phase6b::name(stored.state())));
        // A process that ended at this point would have only the stored record to find its
        // extrinsic by, so the hash, nonce, genesis hash and mortality must be there before the
        // node answers, not merely by the end of the run.
        EXPECT_EQ(stored.txHash(), txHashOf(s.extrinsic));
        EXPECT_EQ(stored.nonce(), phase6b::BigInt(7));
        EXPECT_EQ(stored.genesisHash(), n.genesisHash());
        EXPECT_EQ(stored.mortalityReferenceBlock(), phase6b::BigInt(1));
        EXPECT_EQ(stored.mortalityPeriod(), 64);
        EXPECT_TRUE(stored.submittedAt().has_value());
        // The submitted extrinsic is the only one given for this block, so it stands at index 0
        // and its success event carries index 0. serveSequence puts another extrinsic before it
        // and has to use index 1.
        blockHash = n.addBlockWith(s.extrinsic, ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())}));
        return std::vector<WatchNotice>{WatchNotice::of("finalized", blockHash)};
    });
    const auto record = runToEnd(intentFor(1));
    EXPECT_EQ(seen, (std::vector<std::string>{"authenticate with awaitingAuthentication", "sign with signing",
                                              "node received with submitting"}));
    EXPECT_EQ(record.state(), State::succeeded);
    EXPECT_TRUE(updatesStoredFirst);
}

// A refusal by the user is an answer and not an error: runToEnd gets a record back, where a
// throwing step gives the caller its exception. The empty request list covers every method of the
// node, so a read on the way to signing would fail the test too.
TEST_F(RunnerJournal, DeclinedAuthenticationEndsFailedWithoutANodeCall) {
    authenticate = [] { return _value(false); };
    const auto record = runToEnd(intentFor(1));
    EXPECT_EQ(record.state(), State::failed);
    EXPECT_EQ(statesOf(journalledVersions(store, record.id())),
              (std::vector<State>{State::awaitingAuthentication, State::failed}));
    EXPECT_EQ(statesOf(updates), (std::vector<State>{State::awaitingAuthentication, State::failed}));
    EXPECT_TRUE(node.requests().empty());
}

/// A step that throws: the record ends failed and the step's own error reaches the caller.
TEST_F(RunnerJournal, FailingStepsBeforeSubmissionEndFailedWithTheirError) {
    // `states` is the complete history from the first record to the last, so a row also shows how
    // far the submission came before its step failed.
    struct Row {
        const char* step;
        std::vector<State> states;
    };
    // The sign and genesis rows share a history although the genesis row changes only the probe.
    // Its probe succeeds and hands over a malformed hash, which is refused only after signing was
    // journalled; a probe that throws ends the record before that state.
    const Row rows[] = {
        {"authenticate", {State::awaitingAuthentication, State::failed}},
        {"probe", {State::awaitingAuthentication, State::failed}},
        {"sign", {State::awaitingAuthentication, State::signing, State::failed}},
        {"genesis", {State::awaitingAuthentication, State::signing, State::failed}},
    };
    int item = 0;
    for (const auto& row : rows) {
        // The sign row expects to reach signing although the rows before it installed an
        // authentication and a probe that throw. The default steps must therefore be back before a
        // row installs its own, which is why this call stands first in the loop.
        nextRow();
        const std::string step = row.step;
        if (step == "authenticate") {
            authenticate = []() -> QCoro::Task<bool> { throw platform::errors::StateError("no device"); };
        } else if (step == "probe") {
            probe = []() -> QCoro::Task<chain::ZuvoSigningContext> { throw platform::errors::StateError("no device"); };
        } else if (step == "sign") {
            sign = [](chain::ZuvoSigningContext) -> QCoro::Task<chain::SignedZuvoExtrinsic> {
                throw platform::errors::StateError("no device");
            };
        } else {
            probe = [] { return _context("0xnot-a-hash"); };
        }
        const std::string expected = step == "genesis"
                                         ? "Invalid argument(s): Genesis hash evidence must be a 32-byte hex hash."
                                         : "Bad state: no device";
        EXPECT_EQ(failureOf(intentFor(++item)), expected) << step;
        const auto stored = storedRecords(store);
        // This has to stop the test rather than just report, because front() on an empty vector
        // below is undefined.
        ASSERT_FALSE(stored.empty()) << step;
        EXPECT_EQ(statesOf(journalledVersions(store, stored.front().id())), row.states) << step;
        EXPECT_TRUE(node.requestsFor("author_submitAndWatchExtrinsic").empty()) << step;
    }
}

/// A journal write that fails stops what it was to precede: the user is not asked before the
/// record says so, the extrinsic is not signed before signing is journalled, and the node sees
/// nothing before the submitting record with its hash is stored. The store's error reaches the
/// caller and the journal keeps the record it last held.
TEST_F(RunnerJournal, AFailedWriteStopsTheStepItPrecedes) {
    // A `left` without a value means that the journal holds no record of the intent at all, as
    // when the very first write is refused. The last flag carries an underscore because `signed`
    // is a keyword.
    struct Row {
        State failingWrite;
        bool asked, probed, signed_;
        std::optional<State> left;  ///< what the journal holds afterwards
    };
    // Each row reads as a cut through the order of the steps. With the signing write refused, the
    // user was asked and the context was probed, but nothing was signed and the record stays at
    // awaitingAuthentication. It is not turned into failed: the state before the refused write is
    // what remains.
    const Row rows[] = {
        {State::awaitingAuthentication, false, false, false, std::nullopt},
        {State::signing, true, true, false, State::awaitingAuthentication},
        {State::submitting, true, true, true, State::signing},
    };
    int item = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(phase6b::name(row.failingWrite)));
        nextRow();
        // The callbacks below refer to these locals of one iteration. All three callbacks are
        // assigned anew in each row before the submission, so no row runs with a reference to the
        // flags of the row before.
        bool asked = false, probed = false, signed_ = false;
        authenticate = [&] {
            asked = true;
            return _value(true);
        };
        probe = [&] {
            probed = true;
            return _context(node.genesisHash());
        };
        sign = [&](chain::ZuvoSigningContext) {
            signed_ = true;
            return _signed(nextExtrinsic());
        };
        failJournalWritesIn({row.failingWrite});
        const auto intent = intentFor(++item);
        EXPECT_EQ(failureOf(intent), journalWriteFailure());
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(probed, row.probed);
        EXPECT_EQ(signed_, row.signed_);
        EXPECT_TRUE(node.requestsFor("author_submitAndWatchExtrinsic").empty());
        EXPECT_TRUE(node.submittedExtrinsics().empty());
        std::optional<State> left;
        // The record is found by its intent key, so that a record of another intent cannot stand
        // in for it. When no record matches, `left` stays empty, which is what the first row
        // expects.
        for (const auto& r : storedRecords(store)) {
            if (r.intentKey() == intent.key()) left = r.state();
        }
        EXPECT_EQ(left, row.left);
        // Nothing unwritten was announced.
        for (const auto& update : updates) EXPECT_NE(update.state(), row.failingWrite);
    }
}

// --- Status sequences ------------------------------------------------------------------------------

/// Blocks a sequence can name: A and B hold the extrinsic with ExtrinsicSuccess, F holds it with
/// an ExtrinsicFailed of AiPredictions error 3, X does not hold it.
struct SequenceRow {
    const char* name;
    // Each entry is a notice type alone, as "ready", or a type and a block name joined by a colon,
    // as "inBlock:A". The name is a key of `blocks` in RunnerSequences.
    std::vector<std::string> statuses;
    // The full journal history, beginning at awaitingAuthentication, not just the states that the
    // notices cause.
    std::vector<State> states;
    // Set for a sequence that brings no end by itself. Without a condition for the deadline such a
    // run would have nothing to end it.
    bool needsDeadline = false;
};

class RunnerSequences : public RunnerRig {
public:
    // Empty until the node has received an extrinsic, because the blocks must contain it and are
    // made inside the watch hook. A test can look up a hash here after the run or in
    // `afterBlocks`, but not while it arranges the run.
    std::map<std::string, std::string> blocks;
    /// Runs in the hook once the blocks are made.
    std::function<void()> afterBlocks;

    // Installs a hook that makes all the named blocks for each submission, whether or not the
    // sequence uses them, and then turns the texts into notices. The hook keeps its own copy of
    // `statuses`, since callers pass temporary lists that are gone when the node answers.
    void serveSequence(const std::vector<std::string>& statuses) {
        node.setWatchHook([this, statuses](const WatchedSubmission& s, TestNode& n) {
            // The extrinsic is the second of its block: the events of index 0 belong to another one.
            auto success = [](uint64_t deposited) {
                // The failure at index 0 is there to mislead: a reader that ignored the index
                // would take the dispatch for failed. The deposits of initialization and
                // finalization belong to no extrinsic and must not show up among the relevant
                // events either.
                return ev::eventListHex({ev::initialization(ev::deposit(9, 1)),
                                         ev::applyExtrinsic(0, ev::extrinsicFailed(ev::badOrigin())),
                                         ev::applyExtrinsic(1, ev::deposit(3, deposited)),
                                         ev::applyExtrinsic(1, ev::extrinsicSuccess()), ev::finalization(ev::deposit(9, 2))});
            };
            // A and B differ in the deposited amount, 25 against 26, so a test can tell from the
            // stored events which of the two blocks they were read from. The further extrinsic
            // given here comes first in the block and moves the submitted one to index 1.
            blocks["A"] = n.addBlockWith(s.extrinsic, success(25), {"0x0102"});
            blocks["B"] = n.addBlockWith(s.extrinsic, success(26), {"0x0304"});
            blocks["F"] = n.addBlockWith(
                s.extrinsic, ev::eventListHex({ev::applyExtrinsic(1, ev::extrinsicFailed(ev::moduleError(12, {3, 0, 0, 0})))}),
                {"0x0506"});
            blocks["X"] = n.addBlock({"0x0708"});
            // U holds the extrinsic, but neither ExtrinsicSuccess nor ExtrinsicFailed for it.
            blocks["U"] = n.addBlockWith(s.extrinsic, ev::eventListHex({ev::applyExtrinsic(1, ev::deposit(3, 5))}),
                                         {"0x090a"});
            // Names no block of the node. The tests for malformed hashes may replace this entry in
            // `afterBlocks`.
            blocks["short"] = "0x1234";
            // Runs after the map is filled and before the texts are resolved. An entry replaced
            // here therefore changes the hash that the notices carry, and replies scripted here
            // are in place before the runner reads any evidence.
            if (afterBlocks) afterBlocks();
            std::vector<WatchNotice> notices;
            // "inBlock:A" becomes the type "inBlock" with the hash of A. The lookup uses at(), so
            // a misspelt block name throws instead of adding an empty hash to the map, as the
            // index operator would.
            for (const auto& status : statuses) {
                const auto colon = status.find(':');
                if (colon == std::string::npos) notices.push_back(WatchNotice::of(status));
                else notices.push_back(WatchNotice::of(status.substr(0, colon), blocks.at(status.substr(colon + 1))));
            }
            return notices;
        });
    }
};

TEST_F(RunnerSequences, EachSequenceEndsAsItsEvidenceAllows) {
    using S = State;
    // Every row gets as far as submitted, because its notices arrive only once the watch exists.
    // `then` appends the rest to a copy: then({S::failed}) gives five states.
    const std::vector<S> upToSubmitted{S::awaitingAuthentication, S::signing, S::submitting, S::submitted};
    auto then = [&](std::vector<S> rest) {
        auto all = upToSubmitted;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // ready and broadcast journal nothing: the happy path sends four notices and adds three
    // states, the third coming from the check after finalized. A failed dispatch ends the record
    // only at finalized, not at inBlock. In "not in its block" the notice for X already ends the
    // watch, so the good finalized:A behind it changes nothing.
    const SequenceRow rows[] = {
        {"happy path", {"ready", "broadcast", "inBlock:A", "finalized:A"}, then({S::inBlock, S::finalized, S::succeeded})},
        {"invalid before inBlock", {"ready", "invalid"}, then({S::failed})},
        // A block the wallet read holds the extrinsic: invalid afterwards proves nothing.
        {"invalid after inBlock", {"inBlock:A", "invalid"}, then({S::inBlock, S::unknownNeedsVerification})},
        {"dropped", {"ready", "dropped"}, then({S::unknownNeedsVerification})},
        {"usurped", {"inBlock:A", "usurped"}, then({S::inBlock, S::unknownNeedsVerification})},
        {"retracted", {"inBlock:A", "retracted:A"}, then({S::inBlock, S::unknownNeedsVerification})},
        {"finalityTimeout", {"inBlock:A", "finalityTimeout:A"}, then({S::inBlock, S::unknownNeedsVerification})},
        {"future, then silence", {"future"}, then({S::unknownNeedsVerification}), true},
        {"not in its block", {"inBlock:X", "finalized:A"}, then({S::unknownNeedsVerification})},
        {"finalized without inBlock", {"finalized:A"}, then({S::finalized, S::succeeded})},
        {"dispatch failed", {"inBlock:F", "finalized:F"}, then({S::inBlock, S::finalized, S::failed})},
        // An outcome the events do not prove is never taken for a failure, which would free the intent.
        {"dispatch unknown", {"inBlock:U", "finalized:U"}, then({S::inBlock, S::finalized, S::unknownNeedsVerification})},
        {"nothing after the end", {"dropped", "inBlock:A", "finalized:A", "invalid"}, then({S::unknownNeedsVerification})},
    };
    int item = 0;
    for (const auto& row : rows) {
        nextRow();
        serveSequence(row.statuses);
        // Only the row without a closing notice gets a condition for the deadline. It waits for
        // submitted in the journal, because time that runs out before the subscription exists
        // leads to a different end, with an error for the caller, as RunnerSubmission shows.
        const auto record =
            runToEnd(intentFor(++item), row.needsDeadline ? journalReaches(State::submitted) : std::function<bool()>{});
        // Late notices get their chance to (wrongly) write.
        zuvo::testing::spinUntil([] { return false; }, 100);
        // Whole histories are compared, so a record written by a late notice would lengthen the
        // list and show up even if the last state happened to be the same.
        EXPECT_EQ(statesOf(journalledVersions(store, record.id())), row.states) << row.name;
        EXPECT_EQ(statesOf(updates), row.states) << row.name;
        EXPECT_EQ(record.state(), row.states.back()) << row.name;
        EXPECT_TRUE(updatesStoredFirst) << row.name;
        // Exactly one: the subscription is given back however the sequence ended, and notices that
        // arrive after the end do not give it back a second time.
        EXPECT_EQ(node.count("author_unwatchExtrinsic"), 1u) << row.name;
    }
}

TEST_F(RunnerSequences, TheBlocksAndEventsOfTheEvidenceAreKept) {
    // The extrinsic is in both blocks, as when a chain includes it again on another branch. The
    // two notices name different blocks on purpose, so that a record which mixed up the inclusion
    // and the finality block could not pass.
    serveSequence({"inBlock:A", "finalized:B"});
    const auto record = runToEnd(intentFor(1));
    ASSERT_EQ(record.state(), State::succeeded);
    ASSERT_TRUE(record.inclusionBlock() && record.finalityBlock());
    EXPECT_EQ(record.inclusionBlock()->hash(), blocks["A"]);
    EXPECT_EQ(record.finalityBlock()->hash(), blocks["B"]);
    EXPECT_EQ(record.finalityBlock()->number(), phase6b::BigInt(node.block(blocks["B"])->number));
    // Only the records of the extrinsic's own index, and the events of the finalized block.
    ASSERT_EQ(record.relevantEvents().size(), 2u);
    // B holds five events. Two of them carry index 1, the deposit and the success; the
    // initialization, the failure of index 0 and the finalization are left out.
    EXPECT_EQ(record.relevantEvents()[0].pallet(), "Balances");
    EXPECT_EQ(record.relevantEvents()[0].event(), "Deposit");
    EXPECT_EQ(record.relevantEvents()[0].fields().find("amount")->asString(), "26");
    EXPECT_EQ(record.relevantEvents()[1].event(), "ExtrinsicSuccess");
    EXPECT_EQ(record.dispatchResult()->status(), phase6b::DispatchResultStatus::success);
    EXPECT_EQ(record.postStateVerification().status(), phase6b::PostStateVerificationStatus::confirmed);
    // The inBlock record carried A's events; finalized replaced them with B's and kept A.
    const auto versions = journalledVersions(store, record.id());
    // Index 4 is the fifth version: awaitingAuthentication, signing, submitting and submitted take
    // 0 to 3. The state is asserted first, so that the checks below cannot be made on another
    // version.
    ASSERT_EQ(versions.at(4).state(), State::inBlock);
    EXPECT_EQ(versions.at(4).inclusionBlock()->hash(), blocks["A"]);
    EXPECT_FALSE(versions.at(4).finalityBlock().has_value());
    EXPECT_EQ(versions.at(4).relevantEvents().at(0).fields().find("amount")->asString(), "25");
}

// The event in block F holds only numbers, pallet 12 and the error bytes 3, 0, 0, 0. The record
// must carry the names that belong to them and keep the pallet index beside them. The decoded
// error stands next to the dispatch result and does not replace it.
TEST_F(RunnerSequences, AFailedDispatchNamesItsModuleError) {
    serveSequence({"inBlock:F", "finalized:F"});
    const auto record = runToEnd(intentFor(1));
    ASSERT_EQ(record.state(), State::failed);
    ASSERT_TRUE(record.decodedModuleError());
    EXPECT_EQ(record.decodedModuleError()->pallet(), "AiPredictions");
    EXPECT_EQ(record.decodedModuleError()->error(), "InvalidConfidence");
    EXPECT_EQ(record.decodedModuleError()->palletIndex(), 12);
    EXPECT_EQ(record.dispatchResult()->status(), phase6b::DispatchResultStatus::failure);
}

// The events prove the dispatch succeeded in all three rows; only the check of the state
// afterwards differs. A contradicted answer does not make the record failed, since failed would
// free the intent for another submission although this one took effect on the chain.
TEST_F(RunnerSequences, AnUnconfirmedPostStateLeavesASuccessUnresolved) {
    struct Row {
        phase6b::PostStateVerificationStatus answer;
        State end;
    };
    const Row rows[] = {{phase6b::PostStateVerificationStatus::confirmed, State::succeeded},
                        {phase6b::PostStateVerificationStatus::contradicted, State::unknownNeedsVerification},
                        {phase6b::PostStateVerificationStatus::inconclusive, State::unknownNeedsVerification}};
    int item = 0;
    for (const auto& row : rows) {
        nextRow();
        verifyAnswer = row.answer;
        serveSequence({"finalized:A"});
        const auto record = runToEnd(intentFor(++item));
        EXPECT_EQ(record.state(), row.end) << phase6b::name(row.answer);
        EXPECT_EQ(record.postStateVerification().status(), row.answer);
    }
}

TEST_F(RunnerSequences, AVerifierThatNeverAnswersIsCutOffByTheWindow) {
    pendingVerifier = std::make_shared<platform::async::Completion<phase6b::PostStateVerificationStatus>>();
    verify = [this](TransactionLifecycleRecord) -> QCoro::Task<phase6b::PostStateVerification> {
        // The coroutine stays suspended here for the rest of the test. Its own shared pointer
        // keeps the completion alive in the frame, whatever happens to the member in the meantime.
        auto waiting = pendingVerifier;
        auto status = co_await *waiting;
        co_return phase6b::PostStateVerification(status, std::nullopt, {});
    };
    serveSequence({"inBlock:A", "finalized:A"});
    // The deadline may pass only after finalized is journalled. If it passed earlier, the watch
    // would be cut off instead of the verifier, and the record would end in the same state for
    // another reason.
    const auto record = runToEnd(intentFor(1), journalReaches(State::finalized));
    EXPECT_EQ(record.state(), State::unknownNeedsVerification);
    EXPECT_EQ(record.postStateVerification().status(), phase6b::PostStateVerificationStatus::inconclusive);
    const auto* error = record.postStateVerification().details().find("error");
    ASSERT_TRUE(error);
    // Only a part of the text is looked for, because the stored error may carry more than the bare
    // message, such as the kind of exception and the length of the window.
    EXPECT_NE(error->asString().find("The transaction confirmation deadline expired."), std::string::npos);
}

TEST_F(RunnerSequences, WithNoTimeLeftTheCheckIsNeverStarted) {
    // The finalized write is held until the clock stands exactly at the end of the window: with
    // no time left, the check is not even started, and success stays for verification.
    int checks = 0;
    verify = [&checks](TransactionLifecycleRecord) {
        ++checks;
        return _verification(phase6b::PostStateVerificationStatus::confirmed);
    };
    // Picks out the one write whose record is finalized. The kind, the presence of a value and the
    // key are tested before decoding, since a value under another key need not be a journal. The
    // journal has a single record here, so looking at the first is enough.
    store.holdWhen([](const zuvo::testing::FakeSecureStore::Call& call) {
        if (call.kind != zuvo::testing::FakeSecureStore::Call::Kind::Write || !call.value) return false;
        if (call.key != phase6b::Phase6bTransactionJournal::kRecordName) return false;
        const auto records = phase6b::TransactionLifecycleCodec::decode(*call.value);
        return !records.empty() && records.front().state() == State::finalized;
    });
    serveSequence({"inBlock:A", "finalized:A"});
    // The condition is polled and answers false until the finalized write is being held. Without
    // that, the clock could move while the watch still waits for a notice, and the test would show
    // the wrong deadline.
    const auto record = runToEnd(intentFor(1), [this] {
        if (!store.holding()) return false;
        // The clock has not moved since the window began.
        clock.advance(settings.operationDeadline);
        // The release has to follow the advance. In the other order the runner could go on with
        // time left and start the check before the clock moved.
        store.release();
        return true;
    });
    // The count is what sets this case apart from a verifier that was started and then cut off:
    // the record and its stored error look alike in both.
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(record.state(), State::unknownNeedsVerification);
    EXPECT_EQ(record.postStateVerification().status(), phase6b::PostStateVerificationStatus::inconclusive);
    const auto* error = record.postStateVerification().details().find("error");
    ASSERT_TRUE(error);
    EXPECT_NE(error->asString().find("The transaction confirmation deadline expired."), std::string::npos);
}

// Neither an error notice nor a lost connection says anything about the fate of the extrinsic, so
// neither may end the record as failed. Both rows send the same notices, and the second loses its
// socket on top of that.
TEST_F(RunnerSequences, ErrorNoticesAndALostStreamWaitForTheDeadline) {
    struct Row {
        const char* name;
        bool dropSocket;
    };
    const Row rows[] = {{"error notices", false}, {"socket dropped after the watch began", true}};
    int item = 0;
    for (const auto& row : rows) {
        nextRow();
        node.setWatchHook([](const WatchedSubmission&, TestNode&) {
            return std::vector<WatchNotice>{WatchNotice::of("ready"), WatchNotice::failure(-32000, "stream trouble"),
                                            WatchNotice::failure(-32001, "more trouble")};
        });
        std::function<bool()> atDeadline = journalReaches(State::submitted);
        if (row.dropSocket) {
            // The connection is cut only once submitted is journalled. A cut before that would hit
            // the subscribe request itself, which is a submission failure and gives the caller an
            // error instead of a record.
            atDeadline = [this, reached = journalReaches(State::submitted)] {
                if (!reached()) return false;
                node.dropConnections();
                return true;
            };
        }
        const auto record = runToEnd(intentFor(++item), atDeadline);
        EXPECT_EQ(record.state(), State::unknownNeedsVerification) << row.name;
        EXPECT_EQ(statesOf(journalledVersions(store, record.id())).back(), State::unknownNeedsVerification);
    }
}

// --- Evidence failures -----------------------------------------------------------------------------

class RunnerEvidence : public RunnerSequences {};

TEST_F(RunnerEvidence, UnreadableEvidenceLeavesTheRecordForVerification) {
    struct Row {
        const char* name;
        // Receives the fixture as an argument and runs before the submission. A row that needs a
        // block hash or the extrinsic cannot have it yet at that point and sets `afterBlocks`
        // instead.
        std::function<void(RunnerEvidence&)> arrange;
        std::vector<std::string> statuses;
        /// The states journalled after submitted (unknownNeedsVerification when empty).
        std::vector<State> after = {};
    };
    // Builds a chain_getBlock reply with a chosen number and list of extrinsics, so that a row can
    // spoil one part and leave the rest well formed.
    auto blockReply = [](Value number, Value extrinsics) {
        return NodeScript::reply(platform::json::Map{
            {"block", platform::json::Map{{"header", platform::json::Map{{"number", std::move(number)}}},
                                          {"extrinsics", std::move(extrinsics)}}}});
    };
    const Row rows[] = {
        {"error reply", [](RunnerEvidence& t) { t.node.script("chain_getBlock", NodeScript::error(-32000, "gone")); },
         {"inBlock:A"}},
        {"result that is no object", [](RunnerEvidence& t) { t.node.script("chain_getBlock", NodeScript::reply(Value())); },
         {"finalized:A"}},
        {"block without extrinsics",
         [](RunnerEvidence& t) {
             t.node.script("chain_getBlock",
                           NodeScript::reply(platform::json::Map{{"block", platform::json::Map{{"header", platform::json::Map{}}}}}));
         },
         {"inBlock:A"}},
        {"negative block number",
         [&](RunnerEvidence& t) { t.node.script("chain_getBlock", blockReply(Value("-5"), platform::json::List{})); },
         {"inBlock:A"}},
        {"block number that is no number",
         [&](RunnerEvidence& t) { t.node.script("chain_getBlock", blockReply(Value("abc"), platform::json::List{})); },
         {"inBlock:A"}},
        {"extrinsic that is no hex",
         [&](RunnerEvidence& t) {
             // The block number is readable here, so the malformed extrinsic is the only thing
             // that can stop the evidence. The rows with a bad number work the other way round,
             // with an empty but valid list.
             t.node.script("chain_getBlock", blockReply(Value("0x1a"), platform::json::List{Value("0xzz")}));
         },
         {"inBlock:A"}},
        {"events that do not decode",
         [](RunnerEvidence& t) {
             // The events are stored under the hash of A, which exists only after the hook has
             // made the block. Arranging this directly would find no entry for A.
             t.afterBlocks = [&t] { t.node.stateAt(t.blocks["A"])[TestNode::systemEventsKey()] = "0x04ff"; };
         },
         {"inBlock:A"}},
        {"events read refused", [](RunnerEvidence& t) { t.node.script("state_getStorage", NodeScript::error(-32000, "pruned")); },
         {"inBlock:A", "finalized:A"}},
        // The node answers for any hash with a block that holds the extrinsic; the events of a
        // short hash must not be read at that hash padded to 32 bytes, nor a long one cut down.
        {"block hash of 2 bytes",
         [&](RunnerEvidence& t) {
             t.afterBlocks = [&t, blockReply] {
                 const std::string submitted = platform::hex::encode(t.node.submittedExtrinsics().back());
                 // The last extrinsic received is the one whose hook is running. With it in the
                 // reply, the block seems to hold the submission, and the length of the hash is
                 // the only thing left to refuse.
                 t.node.script("chain_getBlock", blockReply(Value("0x1a"), platform::json::List{Value(submitted)}));
                 // "0x1234" and 60 zeros make 64 digits, or 32 bytes. A reader that padded the
                 // short hash would find a success event here and journal inBlock, which the
                 // expected history does not contain. The index is 0 because the reply lists this
                 // extrinsic alone.
                 t.node.stateAt("0x1234" + std::string(60, '0'))[TestNode::systemEventsKey()] =
                     ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())});
             };
         },
         {"inBlock:short", "finalized:short"}},
        {"block hash of 33 bytes",
         [&](RunnerEvidence& t) {
             t.afterBlocks = [&t, blockReply] {
                 const std::string submitted = platform::hex::encode(t.node.submittedExtrinsics().back());
                 t.node.script("chain_getBlock", blockReply(Value("0x1a"), platform::json::List{Value(submitted)}));
                 // 66 digits are 33 bytes. The entry keeps its name "short" but now holds the long
                 // hash, so "inBlock:short" sends this one. The success event below lies under the
                 // first 64 digits, where a reader that cut the hash down would find it.
                 t.blocks["short"] = "0x" + std::string(66, 'a');
                 t.node.stateAt("0x" + std::string(64, 'a'))[TestNode::systemEventsKey()] =
                     ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())});
             };
         },
         {"inBlock:short", "finalized:short"}},
        // The record already names a block that holds the extrinsic: it stays for verification.
        {"block read refused after inBlock",
         [](RunnerEvidence& t) {
             // The two scripts are used up in order, one call each: the read for inBlock:A gets
             // the real block, and the read for finalized:B gets the error. The refusal thus meets
             // a record that already names A.
             t.node.script("chain_getBlock", NodeScript::normal(), 1);
             t.node.script("chain_getBlock", NodeScript::error(-32000, "gone"), 1);
         },
         {"inBlock:A", "finalized:B"},
         {State::inBlock, State::unknownNeedsVerification}},
        {"events read refused after inBlock",
         [](RunnerEvidence& t) {
             // Here both block reads succeed, and only the second read of events, the one at B, is
             // refused.
             t.node.script("state_getStorage", NodeScript::normal(), 1);
             t.node.script("state_getStorage", NodeScript::error(-32000, "pruned"), 1);
         },
         {"inBlock:A", "finalized:B"},
         {State::inBlock, State::unknownNeedsVerification}},
    };
    int item = 0;
    for (const auto& row : rows) {
        nextRow();
        // Clears what the row before planted, and must come before `arrange`, which may set it
        // again.
        afterBlocks = nullptr;
        row.arrange(*this);
        serveSequence(row.statuses);
        const auto record = runToEnd(intentFor(++item));
        EXPECT_EQ(record.state(), State::unknownNeedsVerification) << row.name;
        std::vector<State> states{State::awaitingAuthentication, State::signing, State::submitting, State::submitted};
        // An empty list stands for the common end, so only the rows that got past inBlock spell
        // out their states. The history begins with the four states up to submitted in either
        // case.
        const std::vector<State> after = row.after.empty() ? std::vector<State>{State::unknownNeedsVerification} : row.after;
        states.insert(states.end(), after.begin(), after.end());
        EXPECT_EQ(statesOf(journalledVersions(store, record.id())), states) << row.name;
    }
}

// A read the node never answers is cut off by the confirmation window like any other wait: the
// submission ends for verification and frees the process for the next one.
TEST_F(RunnerEvidence, AReadThatNeverAnswersIsCutOffByTheWindow) {
    for (const char* method : {"chain_getBlock", "state_getStorage"}) {
        SCOPED_TRACE(method);
        nextRow();
        node.script(method, NodeScript::hang());
        serveSequence({"inBlock:A"});
        const std::string silent = method;
        // The condition becomes true only when the node has received the silent request, so it is
        // that read which the deadline cuts off and not the wait for a notice. The method is
        // compared as a string, since two character pointers would be compared by address.
        const auto record = runToEnd(intentFor(silent == "chain_getBlock" ? 1 : 2),
                                     [this, silent] { return node.count(silent) > 0; });
        EXPECT_EQ(record.state(), State::unknownNeedsVerification);
        EXPECT_EQ(statesOf(journalledVersions(store, record.id())),
                  (std::vector<State>{State::awaitingAuthentication, State::signing, State::submitting, State::submitted,
                                      State::unknownNeedsVerification}));
        // The list of active intents is shared by the runners of the process, and an entry left in
        // it would refuse the next submission even for another intent, as RunnerGuard shows.
        EXPECT_TRUE(Phase6bTransactionRunner::activeIntents().empty());
        EXPECT_EQ(node.count("author_unwatchExtrinsic"), 1u);
    }
}

// A journal write that fails while the watch runs: once the node may have the extrinsic, the
// record ends for verification; when that write fails too, the store's error reaches the caller
// and the journal keeps its last record, still unresolved.
TEST_F(RunnerEvidence, AJournalWriteThatFailsWhileWatchingLeavesTheRecordForVerification) {
    // `failing` names the states whose writes are refused, and `after` what is still journalled
    // behind submitted. The last flag is set where even the closing record cannot be written, so
    // the caller gets an error instead of a record.
    struct Row {
        const char* name;
        std::vector<State> failing;
        std::vector<State> after;  ///< journalled after submitted
        bool callerGetsTheStoreError = false;
    };
    // In the first row finalized:A still follows the refused inBlock write, yet the record goes
    // straight to unknownNeedsVerification: the watch does not carry on past a record it could not
    // write. In the third row a refused succeeded does not become failed, although all the
    // evidence had been read.
    const Row rows[] = {
        {"the inBlock write", {State::inBlock}, {State::unknownNeedsVerification}},
        {"the finalized write after inBlock", {State::finalized}, {State::inBlock, State::unknownNeedsVerification}},
        {"the outcome written after finalized",
         {State::succeeded},
         {State::inBlock, State::finalized, State::unknownNeedsVerification}},
        {"the inBlock write and the unknown one", {State::inBlock, State::unknownNeedsVerification}, {}, true},
    };
    int item = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        nextRow();
        afterBlocks = nullptr;
        serveSequence({"inBlock:A", "finalized:A"});
        failJournalWritesIn(row.failing);
        const auto intent = intentFor(++item);
        // For the row with an empty `after` the list ends at submitted. states.back() below then
        // demands that the journal still holds the submitted record, which is unresolved and keeps
        // the intent blocked.
        std::vector<State> states{State::awaitingAuthentication, State::signing, State::submitting, State::submitted};
        states.insert(states.end(), row.after.begin(), row.after.end());
        // Only what was written is announced.
        if (row.callerGetsTheStoreError) {
            EXPECT_EQ(failureOf(intent), journalWriteFailure());
        } else {
            EXPECT_EQ(runToEnd(intent).state(), State::unknownNeedsVerification);
        }
        EXPECT_EQ(statesOf(updates), states);
        const auto stored = storedRecords(store).at(0);
        EXPECT_EQ(stored.intentKey(), intent.key());
        EXPECT_EQ(stored.state(), states.back());
        // The subscription is given back even when the caller ends up with the store's error.
        EXPECT_EQ(node.count("author_unwatchExtrinsic"), 1u);
    }
}

TEST_F(RunnerEvidence, AHexBlockNumberIsReadWhole) {
    // The node's own block, but numbered in hex text by the reply.
    node.setWatchHook([this](const WatchedSubmission& s, TestNode& n) {
        blocks["A"] = n.addBlockWith(s.extrinsic, ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())}));
        // Scripted inside the hook, because the reply has to contain the extrinsic just received.
        // It has no use count and serves the reads for both notices.
        n.script("chain_getBlock",
                 NodeScript::reply(platform::json::Map{
                     {"block", platform::json::Map{{"header", platform::json::Map{{"number", "0x1a"}}},
                                                   {"extrinsics", platform::json::List{Value(platform::hex::encode(s.extrinsic))}}}}}));
        return std::vector<WatchNotice>{WatchNotice::of("inBlock", blocks["A"]), WatchNotice::of("finalized", blocks["A"])};
    });
    const auto record = runToEnd(intentFor(1));
    ASSERT_EQ(record.state(), State::succeeded);
    // 0x1a is 1 * 16 + 10 = 26. A reader that stopped at the first character that is no decimal
    // digit would return 0 here.
    EXPECT_EQ(record.inclusionBlock()->number(), phase6b::BigInt(26));
    // The reply carries no hash at all, so the one in the record can only come from the notice.
    EXPECT_EQ(record.inclusionBlock()->hash(), blocks["A"]);
}

TEST(RpcInteger, ReadsHexAndDecimalOfAnySizeAndRefusesTheRest) {
    struct Row {
        Value value;
        std::optional<std::string> expected;
    };
    // The two long rows lie beyond 128 bits: 34 digits f are 2^136 - 1, and the decimal one is
    // 2^128, one more than an unsigned 128-bit integer holds. A prefix without digits, an empty
    // text and a null are refused rather than read as zero, and so are negative numbers in either
    // form.
    const Row rows[] = {
        {Value("0x1a"), "26"},
        {Value("0x1A"), "26"},
        {Value("26"), "26"},
        {Value(int64_t(26)), "26"},
        {Value("0xffffffffffffffffffffffffffffffffff"), "87112285931760246646623899502532662132735"},
        {Value("340282366920938463463374607431768211456"), "340282366920938463463374607431768211456"},
        {Value("-5"), std::nullopt},
        {Value(int64_t(-5)), std::nullopt},
        {Value("abc"), std::nullopt},
        {Value("0x"), std::nullopt},
        {Value("0xg1"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& row : rows) {
        const std::string label = zuvo::chain::jsonTextForm(row.value);
        if (row.expected) {
            // Compared as decimal text, so that no conversion to a machine integer can cut the
            // value down on the way to the comparison.
            EXPECT_EQ(phase6b::_rpcInteger(&row.value).str(), *row.expected) << label;
        } else {
            try {
                phase6b::_rpcInteger(&row.value);
                ADD_FAILURE() << label << " was read";
            } catch (const platform::errors::StateError& e) {
                EXPECT_EQ(e.text(), "Bad state: Invalid RPC integer.") << label;
            }
        }
    }
    // A null pointer stands for a field that is missing from the reply, a different case from the
    // JSON null in the last row. Both must end in the same kind of error and not in a crash.
    try {
        phase6b::_rpcInteger(nullptr);
        ADD_FAILURE() << "an absent value was read";
    } catch (const platform::errors::StateError&) {
    }
}

// --- Submission failures ---------------------------------------------------------------------------

class RunnerSubmission : public RunnerRig {};

// A refusal by the node leaves the record unknownNeedsVerification and not failed, so the intent
// stays blocked until somebody has looked at the chain. The caller still gets the node's own words
// and code, because the error is passed on after the record is written.
TEST_F(RunnerSubmission, ARefusalKeepsTheHashAndTimeAndReachesTheCaller) {
    node.setExtrinsicValidator(
        [](const platform::scale::Bytes&, const TestNode&) { return zuvo::testing::ExtrinsicVerdict::refuse("bad proof"); });
    EXPECT_EQ(failureOf(intentFor(1)), "Exception: author_submitAndWatchExtrinsic failed: Invalid Transaction: bad proof (code 1010)");
    const auto record = storedRecords(store).at(0);
    EXPECT_EQ(record.state(), State::unknownNeedsVerification);
    // The node lists an extrinsic as received even when its validator refuses it, which is what
    // makes this comparison possible.
    EXPECT_EQ(record.txHash(), txHashOf(node.submittedExtrinsics().at(0)));
    EXPECT_TRUE(record.submittedAt().has_value());

    // When the unknown record cannot be written either, the caller learns of the journal's failure
    // and the journal still holds the submitting record with its hash.
    nextRow();
    node.setExtrinsicValidator(
        [](const platform::scale::Bytes&, const TestNode&) { return zuvo::testing::ExtrinsicVerdict::refuse("bad proof"); });
    failJournalWritesIn({State::unknownNeedsVerification});
    EXPECT_EQ(failureOf(intentFor(2)), journalWriteFailure());
    const auto left = storedRecords(store).at(0);
    EXPECT_EQ(left.state(), State::submitting);
    // back() picks the extrinsic of this second submission, whatever the list may still hold from
    // the first.
    EXPECT_EQ(left.txHash(), txHashOf(node.submittedExtrinsics().back()));
}

TEST_F(RunnerSubmission, ASubscriptionNotObtainedInTimeEndsUnknown) {
    struct Row {
        const char* name;
        NodeScript script;
        std::string error;
        // Set where the node does hand out a subscription, but only when nobody waits for it any
        // more.
        bool unwatchedLate;
    };
    // The text gives the window as three minutes. The delayed row answers after 200 seconds and
    // therefore comes 20 seconds too late.
    const std::string timeout = "TimeoutException after 0:03:00.000000: The transaction confirmation deadline expired.";
    const Row rows[] = {
        {"a subscribe that hangs", NodeScript::hang(), timeout, false},
        {"a subscription that comes after the window", NodeScript::delayed(std::chrono::seconds(200)), timeout, true},
        {"a socket drop", NodeScript::drop(), "", false},
    };
    int item = 0;
    for (const auto& row : rows) {
        nextRow();
        node.script("author_submitAndWatchExtrinsic", row.script, 1);
        // A dropped socket is noticed at once and needs no deadline. The other rows wait until the
        // node has received the request, so that the window runs out during the call and not
        // before it. The drop row leaves its error text empty, since only the method name is
        // looked for.
        const bool drop = row.script.kind == NodeScript::Kind::drop;
        const std::string failure = failureOf(
            intentFor(++item), drop ? std::function<bool()>{} : [this] { return node.count("author_submitAndWatchExtrinsic") > 0; });
        if (drop) {
            EXPECT_NE(failure.find("author_submitAndWatchExtrinsic"), std::string::npos) << row.name << ": " << failure;
        } else {
            EXPECT_EQ(failure, row.error) << row.name;
        }
        EXPECT_EQ(storedRecords(store).at(0).state(), State::unknownNeedsVerification) << row.name;
        if (row.unwatchedLate) {
            // At least 180 seconds have passed by now, so 30 more bring the clock beyond the 200
            // at which the delayed reply is due. The subscription that then arrives must be
            // cancelled although its submission has ended, or the node would go on serving it.
            clock.advance(std::chrono::seconds(30));
            EXPECT_TRUE(zuvo::testing::spinUntil([&] { return node.count("author_unwatchExtrinsic") == 1; }))
            << row.name;
        }
    }
}

TEST_F(RunnerSubmission, SilenceAfterReadyEndsUnknownAtTheDeadline) {
    node.setWatchHook([](const WatchedSubmission&, TestNode&) { return std::vector<WatchNotice>{WatchNotice::of("ready")}; });
    bool finishedEarly = false;
    auto runner = makeRunner();
    runTask(runner.hydrateDuplicateGuard());
    const auto record = runToEnd(runner, intentFor(1), [&] {
        if (!journalReaches(State::submitted)()) return false;
        // A second short of the window nothing has happened yet.
        clock.advance(settings.operationDeadline - std::chrono::seconds(1));
        zuvo::testing::spinUntil([] { return false; }, 50);
        // Noted here and checked after the run, because the final record alone cannot tell when it
        // was written. The test for an empty store comes first and protects front().
        finishedEarly = !storedRecords(store).empty() && storedRecords(store).front().state() != State::submitted;
        return true;
    });
    EXPECT_FALSE(finishedEarly);
    EXPECT_EQ(record.state(), State::unknownNeedsVerification);
    EXPECT_EQ(node.count("author_unwatchExtrinsic"), 1u);
}

// --- The duplicate guard ---------------------------------------------------------------------------

class RunnerGuard : public RunnerRig {
public:
    /// A record of `intent` walked to `state` along the submission path.
    TransactionLifecycleRecord recordIn(const phase6b::TransactionIntent& intent, State state, int micros = 0) {
        // `micros` shifts the creation time, so that two records of one intent made at the same
        // clock reading are still different records to the guard.
        auto record = TransactionLifecycleRecord::preparing(
            phase6b::toUtcTime(clock.utcNow()) + std::chrono::microseconds(micros), intent, true);
        const std::vector<State> path{State::awaitingAuthentication, State::signing, State::submitting, State::submitted};
        phase6b::TransitionEvidence evidence;
        evidence.txHash = txHashOf({1, 2, 3});
        evidence.submittedAt = phase6b::toUtcTime(clock.utcNow());
        // Walks real transitions instead of building a state directly, so the record has what each
        // step demands. For submitting it takes three steps, and only the last gets the hash and
        // the time. For preparing the loop stops before the first.
        for (State step : path) {
            if (record.state() == state) break;
            record = record.transitionTo(step, step == State::submitting ? evidence : phase6b::TransitionEvidence{});
        }
        // States off the path, such as failed or unknownNeedsVerification, are reached from
        // submitted, the last state of the walk. A failed record made here therefore carries a
        // hash, unlike one that ended before it was signed.
        if (record.state() != state) record = record.transitionTo(state);
        return record;
    }

    // Replaces the whole journal in the store without going through a runner, as if an earlier
    // process had left it. A runner learns of it only when it hydrates.
    void storeJournal(const std::vector<TransactionLifecycleRecord>& records) {
        store.put(std::string(phase6b::Phase6bTransactionJournal::kRecordName), phase6b::TransactionLifecycleCodec::encode(records));
    }
};

TEST_F(RunnerGuard, ASecondSubmitWhileOneRunsIsRefusedAndSucceedsAfterIt) {
    // Holds the first submission at authentication until the test sets the value, so it is certain
    // to be running while the second one tries.
    auto gate = std::make_shared<platform::async::Completion<bool>>();
    authenticate = [gate]() -> QCoro::Task<bool> { co_return co_await *gate; };
    node.setWatchHook([](const WatchedSubmission& s, TestNode& n) {
        const auto hash = n.addBlockWith(s.extrinsic, ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())}));
        return std::vector<WatchNotice>{WatchNotice::of("finalized", hash)};
    });
    auto first = makeRunner();
    runTask(first.hydrateDuplicateGuard());
    bool firstDone = false;
    // The task and the flag are passed as parameters and not captured. The lambda is a temporary
    // that is gone after this statement, so a suspended coroutine would be left with dangling
    // captures, while its parameters live on in its own frame.
    auto running = [](QCoro::Task<TransactionLifecycleRecord> t, bool& done) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    }(submitWith(first, intentFor(1)), firstDone);
    // QCoro tasks start when they are called, so the first submission has already entered its
    // intent and waits at the gate, although nothing has awaited it yet.
    ASSERT_EQ(Phase6bTransactionRunner::activeIntents(), std::vector<std::string>{intentFor(1).key()});

    // Another intent, another runner: refused at once, and nothing is journalled for it.
    auto second = makeRunner();
    const size_t writesBefore = store.calls().size();
    try {
        runTask(submitWith(second, intentFor(2)));
        ADD_FAILURE() << "the second submit ran";
    } catch (const phase6b::DuplicateSubmissionException& e) {
        EXPECT_EQ(std::string(e.what()), kDuplicate);
    }
    // Calls of any kind are counted, not just writes, so the refusal must come before the second
    // runner even reads the store.
    EXPECT_EQ(store.calls().size(), writesBefore);

    gate->setValue(true);
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return firstDone; }));
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(runToEnd(second, intentFor(2)).state(), State::succeeded);
}

TEST_F(RunnerGuard, AnUnresolvedIntentIsBlockedAndJournalsNothing) {
    node.setWatchHook([](const WatchedSubmission&, TestNode&) { return std::vector<WatchNotice>{WatchNotice::of("dropped")}; });
    EXPECT_EQ(runToEnd(intentFor(1)).state(), State::unknownNeedsVerification);
    clock.advance(std::chrono::seconds(1));

    auto next = makeRunner();
    runTask(next.hydrateDuplicateGuard());
    // Taken after the hydration, whose own reads would otherwise count as calls made by the
    // refused submission.
    const auto before = store.peek(std::string(phase6b::Phase6bTransactionJournal::kRecordName));
    const size_t writesBefore = store.calls().size();
    EXPECT_THROW(runTask(submitWith(next, intentFor(1))), phase6b::DuplicateSubmissionException);
    EXPECT_EQ(store.peek(std::string(phase6b::Phase6bTransactionJournal::kRecordName)), before);
    EXPECT_EQ(store.calls().size(), writesBefore);
    // The one call is that of the first submission. The refused one did not reach the node.
    EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 1u);
    // Another intent still goes.
    EXPECT_EQ(runToEnd(next, intentFor(2)).state(), State::unknownNeedsVerification);
}

// Goes through the guard's rules in turn: two unresolved records of one intent, a conflict between
// memory and journal, a second registration and an update by a foreign record. It ends with the
// first rule once more, this time by way of the runner and a stored journal.
TEST_F(RunnerGuard, RestoreRefusesTwoUnresolvedRecordsOfOneIntentAndAConflict) {
    const auto a = intentFor(1);
    const auto b = intentFor(2);
    const std::string multiple = "Bad state: Multiple unresolved submissions exist for intent " + a.key() +
                                 ". Every record must be reconciled before retry.";
    phase6b::DuplicateSubmissionGuard guard;
    try {
        guard.restore({recordIn(b, State::submitted), recordIn(a, State::submitted, 1),
                       recordIn(a, State::unknownNeedsVerification, 2)});
        ADD_FAILURE() << "restored";
    } catch (const platform::errors::StateError& e) {
        EXPECT_EQ(e.text(), multiple);
    }
    // The group before the failing one was applied.
    EXPECT_TRUE(guard.find(b.key()));
    // Neither of the two records is picked as the valid one, so nothing is held for the intent and
    // the error is the only sign of it. A restore that throws can thus leave the guard partly
    // filled.
    EXPECT_FALSE(guard.find(a.key()));

    // An unresolved record of the intent in memory and another one in the journal.
    const auto running = recordIn(a, State::awaitingAuthentication, 5);
    // The name ends in an underscore because `register` is a reserved word. This record stays in
    // the guard for all the checks up to the runner.
    guard.register_(running);
    try {
        guard.restore({recordIn(a, State::signing, 9)});
        ADD_FAILURE() << "restored";
    } catch (const platform::errors::StateError& e) {
        EXPECT_EQ(e.text(), "Bad state: In-memory and durable unresolved transaction records conflict.");
    }
    // The same record again is left as it is; resolved records are ignored.
    guard.restore({running, recordIn(a, State::failed, 11)});
    EXPECT_TRUE(*guard.find(a.key()) == running);
    EXPECT_THROW(guard.register_(recordIn(a, State::preparing, 12)), phase6b::DuplicateSubmissionException);
    // The guard holds the record shifted by 5 microseconds, and this one is shifted by 13. An
    // update must come from the very record that is registered; having the same intent is not
    // enough.
    EXPECT_THROW(guard.update(recordIn(a, State::signing, 13)), phase6b::DuplicateSubmissionException);

    // From the journal, through the runner.
    storeJournal({recordIn(a, State::submitted, 1), recordIn(a, State::unknownNeedsVerification, 2)});
    auto runner = makeRunner();
    try {
        runTask(runner.hydrateDuplicateGuard());
        ADD_FAILURE() << "hydrated";
    } catch (const platform::errors::StateError& e) {
        EXPECT_EQ(e.text(), multiple);
    }
}

TEST_F(RunnerGuard, CrashLeftoversBeforeSubmittingAreEndedOnceButSubmittingStaysBlocked) {
    const auto waiting = intentFor(1);
    const auto signing = intentFor(2);
    const auto submitting = intentFor(3);
    storeJournal({recordIn(waiting, State::awaitingAuthentication, 1), recordIn(signing, State::signing, 2),
                  recordIn(submitting, State::submitting, 3)});
    // Leftovers are ended once per process, and another test in this program may already have used
    // up that pass. This has to come before the hydration, or the two leftovers could stay as they
    // are.
    Phase6bTransactionRunner::forgetCrashLeftoverPass();
    auto runner = makeRunner();
    runTask(runner.hydrateDuplicateGuard());

    std::map<std::string, State> states;
    for (const auto& r : storedRecords(store)) states[r.intentKey()] = r.state();
    // A record at awaitingAuthentication or signing cannot have reached the node, because the
    // submitting record is stored before the extrinsic is sent. Ending it as failed is therefore
    // correct, while a record at submitting may already be on the chain and has to be verified.
    EXPECT_EQ(states[waiting.key()], State::failed);
    EXPECT_EQ(states[signing.key()], State::failed);
    EXPECT_EQ(states[submitting.key()], State::submitting);
    EXPECT_THROW(runTask(submitWith(runner, submitting)), phase6b::DuplicateSubmissionException);

    // Only the first hydration of the process ends leftovers: a later one leaves a new one alone.
    storeJournal({recordIn(intentFor(4), State::signing, 4)});
    auto later = makeRunner();
    runTask(later.hydrateDuplicateGuard());
    EXPECT_EQ(storedRecords(store).at(0).state(), State::signing);
    EXPECT_THROW(runTask(submitWith(later, intentFor(4))), phase6b::DuplicateSubmissionException);

    // The ended ones may go again.
    node.setWatchHook([](const WatchedSubmission&, TestNode&) { return std::vector<WatchNotice>{WatchNotice::of("dropped")}; });
    storeJournal({recordIn(waiting, State::failed, 1)});
    auto again = makeRunner();
    runTask(again.hydrateDuplicateGuard());
    clock.advance(std::chrono::seconds(1));
    // The end in unknownNeedsVerification comes from the dropped notice, which shows that the
    // submission passed the guard and got to the node.
    EXPECT_EQ(runToEnd(again, waiting).state(), State::unknownNeedsVerification);
}

// A process that does not hold its store alone cannot tell a crash's leftover from another
// wallet's live record: it ends nothing, and the record keeps its intent blocked. The pass still
// comes, once the store is held.
TEST_F(RunnerGuard, WithoutTheStoreToItselfAProcessEndsNoLeftover) {
    const auto live = intentFor(1);
    storeJournal({recordIn(live, State::awaitingAuthentication, 1)});
    Phase6bTransactionRunner::forgetCrashLeftoverPass();
    // Tells the runner that others may be using the store as well. The pass was made available
    // again just above, so this alone can keep the record from being ended.
    store.exclusive = false;
    auto shared = makeRunner();
    runTask(shared.hydrateDuplicateGuard());
    EXPECT_EQ(storedRecords(store).at(0).state(), State::awaitingAuthentication);
    EXPECT_THROW(runTask(submitWith(shared, live)), phase6b::DuplicateSubmissionException);

    // The pass is not made available again here. That the next hydration still ends the record
    // proves that the one without exclusive use did not count as the pass.
    store.exclusive = true;
    auto alone = makeRunner();
    runTask(alone.hydrateDuplicateGuard());
    EXPECT_EQ(storedRecords(store).at(0).state(), State::failed);
}

TEST_F(RunnerGuard, TheBuildGateAdmitsOnlyParticipantCallsOfAiPredictions) {
    struct Row {
        const char* pallet;
        const char* call;
        bool passes;
    };
    // The gate looks at the pallet first: approve_model is refused in AiPredictions and admitted
    // in SecurityBudget. Within AiPredictions the call has to match exactly, so a capital letter
    // is enough to refuse a payout claim.
    const Row rows[] = {
        {"AiPredictions", "stake_on_prediction_outcome_side", true},
        {"AiPredictions", "unstake_from_prediction_outcome_side", true},
        {"AiPredictions", "claim_prediction_market_payout", true},
        {"AiPredictions", "approve_model", false},
        {"AiPredictions", "Claim_prediction_market_payout", false},
        {"Nfts", "buy_item", true},
        {"SecurityBudget", "approve_model", true},
    };
    for (const auto& row : rows) {
        const auto intent = intentFor(1, row.pallet, row.call);
        if (row.passes) {
            // Calls that pass are tried on the gate function alone, which needs neither a node nor
            // a journal. Refused ones go through a whole submit, to show that the runner asks the
            // gate.
            EXPECT_NO_THROW(phase6b::requirePhase6bCallEnabledForBuild(intent)) << row.pallet << "." << row.call;
            continue;
        }
        auto runner = makeRunner();
        const size_t writesBefore = store.calls().size();
        try {
            runTask(submitWith(runner, intent));
            ADD_FAILURE() << row.call << " was submitted";
        } catch (const platform::errors::StateError& e) {
            EXPECT_EQ(e.text(), std::string("Bad state: This production participant build cannot submit ") + row.call + ".");
        }
        // With no store call and no request to the node, the refusal must come before the journal
        // is read or written and before any step of the submission.
        EXPECT_EQ(store.calls().size(), writesBefore);
        EXPECT_TRUE(node.requests().empty());
    }
}

} // namespace
