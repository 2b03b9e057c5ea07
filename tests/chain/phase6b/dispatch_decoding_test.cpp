/*
 * Checks how runtime events become a dispatch result, and how a finalized success becomes a final
 * state. The decoder tests feed lists of events to `DispatchEventDecoder` and compare the result
 * as compact JSON, so missing fields and field order count as well as values. One test carries a
 * decoded failure on through the lifecycle record into the journal and reads it back. The policy
 * tests start from a finalized record, give `TransactionFinalizationPolicy` a scripted verifier,
 * and look at the resulting state, the stored check and whether the verifier ran at all.
 */
#include "chain/phase6b/dispatch_event_decoder.h"
#include "chain/phase6b/transaction_finalization_policy.h"
#include "chain/phase6b/transaction_journal.h"
#include "record_builder.h"
#include "support/fake_clock.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;
namespace errors = zuvo::platform::errors;
using State = TransactionLifecycleState;
using zuvo::testing::runTask;

namespace {

LifecycleRelevantEvent _event(const char* pallet, const char* event, json::Map fields = {}) {
    return LifecycleRelevantEvent(pallet, event, fields);
}

// Puts `error` under `key` just as it is, so a row can try both odd error values and the other key
// spellings the decoder accepts.
LifecycleRelevantEvent _failed(json::Value error, const char* key = "dispatchError") {
    return _event("System", "ExtrinsicFailed", json::Map{{key, std::move(error)}});
}

// Comparing the whole text also catches fields that should be absent: a module error without a
// usable index must have no `palletIndex` at all, not a zero or a null.
std::string _decoded(const std::vector<LifecycleRelevantEvent>& events) {
    return json::toCompact(DispatchEventDecoder::decode(events).toJson());
}

// Gives the usual nesting with its usual spelling. The row about key case writes its map by hand,
// since these keys are fixed.
json::Map _module(json::Value index, json::Value error) {
    return json::Map{{"Module", json::Map{{"index", std::move(index)}, {"error", std::move(error)}}}};
}

} // namespace

// Shapes beyond the shared vectors: alternative keys, case-insensitive keys, readings of
// indices and bytes, and bytes outside the table, which must be looked up, never indexed.
TEST(DispatchEventDecoder, DispatchErrorShapes) {
    // The answer for a shape the decoder cannot read. Its wording is fixed, so nothing of the
    // unread value reaches the result.
    const char* unrecognized =
        "{\"status\":\"failure\",\"systemError\":{\"kind\":\"UnknownDispatchError\",\"safeDetails\":\"The runtime "
        "returned an unrecognized dispatch error.\"}}";
    struct Row {
        const char* what;
        std::vector<LifecycleRelevantEvent> events;
        std::string expected;
    };
    // The first byte picks the error and the pallet index picks the table: bytes [86,0,0,0] under
    // pallet 12 give the name stored for 86, while byte 5 without a usable index gives "Error 5".
    // Values outside a byte's range, such as 300 or -1, stay in `errorBytes` and show up in the
    // fallback name. With two failure events the last one is reported, so the final row expects
    // pallet 21, and its list of "x", 9 and null shrinks to [9].
    const std::vector<Row> rows{
        {"a bare text is the kind", {_failed("Other")}, "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Other\"}}"},
        {"two members", {_failed(json::Map{{"A", 1}, {"B", 2}})}, unrecognized},
        {"an empty map", {_failed(json::Map{})}, unrecognized},
        {"a list", {_failed(json::List{1})}, unrecognized},
        {"null under the key", {_failed(nullptr)}, unrecognized},
        {"Module without a map", {_failed(json::Map{{"Module", nullptr}})},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\"}}"},
        {"dispatch_error key", {_failed("BadOrigin", "dispatch_error")},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"BadOrigin\"}}"},
        {"error key", {_failed("BadOrigin", "error")},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"BadOrigin\"}}"},
        {"dispatchError is tried before error",
         {_event("System", "ExtrinsicFailed", json::Map{{"error", "Second"}, {"dispatchError", "First"}})},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"First\"}}"},
        {"lower-case module, index and error keys",
         {_failed(json::Map{{"module", json::Map{{"INDEX", 12}, {"Error", json::List{86, 0, 0, 0}}}}})},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"AiPredictions\","
         "\"error\":\"EvaluationRevisionConflict\",\"palletIndex\":12,\"errorBytes\":[86,0,0,0],\"docs\":[]}}}"},
        {"index as text", {_failed(_module("12", json::List{0}))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"AiPredictions\","
         "\"error\":\"ModelNotFound\",\"palletIndex\":12,\"errorBytes\":[0],\"docs\":[]}}}"},
        {"a negative index counts as missing", {_failed(_module(-3, json::List{5}))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"Unknown pallet\","
         "\"error\":\"Error 5\",\"errorBytes\":[5],\"docs\":[]}}}"},
        {"a first byte above 255 under pallet 12", {_failed(_module(12, json::List{300, 0}))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"AiPredictions\","
         "\"error\":\"UnknownError300\",\"palletIndex\":12,\"errorBytes\":[300,0],\"docs\":[]}}}"},
        {"a negative first byte under pallet 12", {_failed(_module(12, json::List{-1}))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"AiPredictions\","
         "\"error\":\"UnknownError-1\",\"palletIndex\":12,\"errorBytes\":[-1],\"docs\":[]}}}"},
        {"odd hex gives no bytes", {_failed(_module(20, "0x050"))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"Pallet 20\","
         "\"error\":\"Unknown error\",\"palletIndex\":20,\"errorBytes\":[],\"docs\":[]}}}"},
        {"one pair that is not hex gives no bytes at all, not the pairs before it", {_failed(_module(20, "0x0500zz"))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"Pallet 20\","
         "\"error\":\"Unknown error\",\"palletIndex\":20,\"errorBytes\":[],\"docs\":[]}}}"},
        {"one integer is one byte; list items that do not read are dropped",
         {_failed(_module(20, 7)), _failed(_module(21, json::List{"x", 9, nullptr}))},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"Module\",\"moduleError\":{\"pallet\":\"Pallet 21\","
         "\"error\":\"Error 9\",\"palletIndex\":21,\"errorBytes\":[9],\"docs\":[]}}}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(_decoded(row.events), row.expected);
    }
}

TEST(DispatchEventDecoder, PalletTwelveErrorsAreNamedByTheirCodecIndex) {
    // The rows sit on both sides of the table's end: 86 still has a name, while 87 and 255 fall
    // back to "UnknownError" followed by the number.
    const std::vector<std::pair<int64_t, std::string>> rows{
        {0, "ModelNotFound"},         {7, "NotAuthorizedValidator"},        {12, "ModelInactive"},
        {50, "MarketEconomicsDisabled"}, {85, "EvaluationReviewerConflict"}, {86, "EvaluationRevisionConflict"},
        {87, "UnknownError87"},       {255, "UnknownError255"}};
    for (const auto& [byte, expected] : rows) {
        // Three zero bytes follow the index, as in a four-byte error field; the name depends on
        // the first byte.
        const auto error = DispatchEventDecoder::nameModuleError(12, {byte, 0, 0, 0});
        EXPECT_EQ(error.error(), expected) << byte;
        EXPECT_EQ(error.pallet(), "AiPredictions");
        EXPECT_EQ(error.palletIndex(), 12);
    }
    // Outside pallet 12 the pallet's name is made from its number. With neither an index nor bytes
    // there is no number to show, and the error is plainly "Unknown error".
    EXPECT_EQ(DispatchEventDecoder::nameModuleError(13, {0}).pallet(), "Pallet 13");
    EXPECT_EQ(DispatchEventDecoder::nameModuleError(std::nullopt, {}).error(), "Unknown error");
}

TEST(DispatchEventDecoder, OutcomesOfTheEventsTogether) {
    const auto success = _event("System", "ExtrinsicSuccess");
    // Wraps the inner result under `sudoResult`, the first spelling the decoder tries. Rows that
    // need another key, or none, build the event themselves.
    const auto sudid = [](json::Value result) { return _event("Sudo", "Sudid", json::Map{{"sudoResult", std::move(result)}}); };
    struct Row {
        const char* what;
        std::vector<LifecycleRelevantEvent> events;
        std::string expected;
    };
    // A successful extrinsic says little about the call made through sudo, so the `Sudid` result
    // has the last word: `Err` turns success into failure, and a result that is missing or has
    // neither key gives unknown instead of success. `Sudid` without `ExtrinsicSuccess` is not
    // enough either. An `ExtrinsicFailed` outranks both, and the sudo result is then left out of
    // the output.
    const std::vector<Row> rows{
        {"other events only", {_event("Balances", "Withdraw"), _event("System", "NewAccount")},
         "{\"status\":\"unknown\"}"},
        {"Sudid without success", {sudid(json::Map{{"Ok", nullptr}})}, "{\"status\":\"unknown\"}"},
        {"sudo ok key ignoring case, whatever its value", {success, sudid(json::Map{{"OK", 5}})},
         "{\"status\":\"success\",\"sudoResult\":{\"status\":\"success\"}}"},
        {"a sudo map without ok or err", {success, sudid(json::Map{{"Pending", nullptr}})}, "{\"status\":\"unknown\"}"},
        {"Sudid without a result key", {success, _event("Sudo", "Sudid")}, "{\"status\":\"unknown\"}"},
        {"sudo_result key", {success, _event("Sudo", "Sudid", json::Map{{"sudo_result", json::Map{{"Err", "BadOrigin"}}}})},
         "{\"status\":\"failure\",\"sudoResult\":{\"status\":\"failure\",\"error\":{\"kind\":\"BadOrigin\"}}}"},
        {"the last Sudid counts", {success, sudid(json::Map{{"Err", "BadOrigin"}}), sudid(json::Map{{"Ok", nullptr}})},
         "{\"status\":\"success\",\"sudoResult\":{\"status\":\"success\"}}"},
        {"a failure wins over a successful Sudid", {success, sudid(json::Map{{"Ok", nullptr}}), _failed("BadOrigin")},
         "{\"status\":\"failure\",\"systemError\":{\"kind\":\"BadOrigin\"}}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(_decoded(row.events), row.expected);
    }
}

TEST(DispatchEventDecoder, EachSpellingOfTheSudoResultKeyIsReadInItsOrder) {
    const auto success = _event("System", "ExtrinsicSuccess");
    // `err` and `ok` lead to opposite outcomes, so in a row with two keys the result tells which
    // of them was read.
    const json::Value err = json::Map{{"Err", json::Map{{"BadOrigin", nullptr}}}};
    const json::Value ok = json::Map{{"Ok", nullptr}};
    const std::string sudoFailed =
        "{\"status\":\"failure\",\"sudoResult\":{\"status\":\"failure\",\"error\":{\"kind\":\"BadOrigin\"}}}";
    const std::string sudoSucceeded = "{\"status\":\"success\",\"sudoResult\":{\"status\":\"success\"}}";
    struct Row {
        const char* what;
        std::vector<LifecycleRelevantEvent> events;
        std::string expected;
    };
    // In the two precedence rows the less preferred key stands first in the map, so a decoder that
    // took the first match in map order would fail them. Unlike `Ok` and `Err` inside the result,
    // the outer key has to match in case: `SudoResult` is ignored and the outcome stays unknown.
    const std::vector<Row> rows{
        {"sudoResult", {success, _event("Sudo", "Sudid", json::Map{{"sudoResult", err}})}, sudoFailed},
        {"sudo_result", {success, _event("Sudo", "Sudid", json::Map{{"sudo_result", err}})}, sudoFailed},
        {"result", {success, _event("Sudo", "Sudid", json::Map{{"result", err}})}, sudoFailed},
        {"sudoResult before sudo_result", {success, _event("Sudo", "Sudid", json::Map{{"sudo_result", err}, {"sudoResult", ok}})},
         sudoSucceeded},
        {"sudo_result before result", {success, _event("Sudo", "Sudid", json::Map{{"result", ok}, {"sudo_result", err}})},
         sudoFailed},
        {"the keys match case-sensitively", {success, _event("Sudo", "Sudid", json::Map{{"SudoResult", err}})},
         "{\"status\":\"unknown\"}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(_decoded(row.events), row.expected);
    }
}

// An ExtrinsicFailed event that carries none of the error keys once decoded as a failure without
// an error: written to the journal, it made every later load and upsert fail. It now carries the
// unrecognised dispatch error, and the record with it goes through the journal and back.
TEST(DispatchEventDecoder, AFailureWithoutErrorKeysStillReadsBackFromTheJournal) {
    // `dispatchInfo` is not one of the three error keys, so the event reports a failure without
    // saying which.
    const std::vector events{_event("System", "ExtrinsicFailed", json::Map{{"dispatchInfo", json::Map{}}})};
    const auto result = DispatchEventDecoder::decode(events);
    EXPECT_EQ(result.status(), DispatchResultStatus::failure);
    EXPECT_EQ(result.systemError(), RuntimeDispatchError::unrecognized());

    const TransactionLifecycleRecord inBlock(zuvo::testing::fullEvidenceRecord(State::inBlock));
    // Result and events enter as evidence at the finalized step, and the move to failed adds
    // nothing further. The comparison after loading therefore shows that both survived the later
    // transition and the trip through the store.
    const auto failed = inBlock.transitionTo(State::finalized, {.dispatchResult = result, .relevantEvents = events})
                            .transitionTo(State::failed);
    zuvo::testing::FakeSecureStore store;
    Phase6bTransactionJournal journal(store);
    runTask(journal.upsert(failed));
    EXPECT_EQ(runTask(journal.load()), std::vector{failed});
    // A second, different record must be added while the failure is already stored. If that one
    // could not be decoded, this upsert would throw; as it can, two records are read back.
    runTask(journal.upsert(TransactionLifecycleRecord(zuvo::testing::fullEvidenceRecord(State::signing, 1, 7))));
    EXPECT_EQ(runTask(journal.load()).size(), 2u);
}

namespace {

// A clock, a policy that uses it and a count of verifier calls. `clock` must stay declared before
// `policy`, which is initialised from it. The verifier keeps a pointer to the rig, so the rig has
// to stay in place until the task has finished.
struct PolicyRig {
    zuvo::testing::FakeClock clock;
    TransactionFinalizationPolicy policy{clock};
    int calls = 0;

    /// A verifier that answers `status`, or throws when `status` is none.
    PostStateVerifier verifier(std::optional<PostStateVerificationStatus> status) {
        return [this, status](TransactionLifecycleRecord) -> QCoro::Task<PostStateVerification> {
            // Counted before the throw, so a verifier that fails still counts as having run. The
            // line break in the message is there for the test of the cleaned error text.
            ++calls;
            if (!status) throw errors::StateError("node unavailable\nretry later");
            co_return PostStateVerification(*status, UtcTime{}, json::Map{{"owner", "5Signer"}});
        };
    }
};

// Resets the check to not run, so whatever verification a test finds on the result was put there
// by the policy and not by the record builder.
TransactionLifecycleRecord _finalized(bool requiresCheck = true) {
    auto fields = zuvo::testing::fullEvidenceRecord(State::finalized);
    fields.requiresPostStateVerification = requiresCheck;
    fields.postStateVerification = PostStateVerification::notRun();
    return TransactionLifecycleRecord(fields);
}

} // namespace

TEST(TransactionFinalizationPolicy, TheCheckDecidesBetweenSucceededAndUnknown) {
    using P = PostStateVerificationStatus;
    struct Row {
        bool requiresCheck;
        std::optional<P> answer;
        State expected;
    };
    // A required check must confirm before the record counts as succeeded; contradicted,
    // inconclusive, not run and a throw all leave it for later verification. Where the check is
    // not required, even a contradiction ends in succeeded, yet the verifier is still called once
    // and its answer is stored.
    const std::vector<Row> rows{
        {true, P::confirmed, State::succeeded},
        {true, P::contradicted, State::unknownNeedsVerification},
        {true, P::inconclusive, State::unknownNeedsVerification},
        {true, P::notRun, State::unknownNeedsVerification},
        {false, P::contradicted, State::succeeded},
        {true, std::nullopt, State::unknownNeedsVerification},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.answer ? name(*row.answer) : "throws") + (row.requiresCheck ? "" : ", not required"));
        PolicyRig rig;
        const auto record = runTask(rig.policy.resolveSuccessfulDispatch(_finalized(row.requiresCheck), rig.verifier(row.answer)));
        EXPECT_EQ(record.state(), row.expected);
        EXPECT_EQ(rig.calls, 1);
        // A verifier that throws gives no status to compare with; what is stored in that case has
        // its own test below.
        if (row.answer) {
            EXPECT_EQ(record.postStateVerification().status(), *row.answer);
        }
    }
}

TEST(TransactionFinalizationPolicy, AFailingCheckBecomesAnInconclusiveOneWithTheSafeErrorText) {
    PolicyRig rig;
    // The time ends in 250 microseconds, so a check time cut to milliseconds or seconds would
    // differ from the one expected below.
    rig.clock.setUtc(std::chrono::system_clock::time_point(std::chrono::microseconds(1797255040000250)));
    const auto record = runTask(rig.policy.resolveSuccessfulDispatch(_finalized(), rig.verifier(std::nullopt)));
    const auto& check = record.postStateVerification();
    EXPECT_EQ(check.status(), PostStateVerificationStatus::inconclusive);
    EXPECT_EQ(check.checkedAt(), UtcTime(std::chrono::microseconds(1797255040000250)));
    // The stored error is the text form with its "Bad state: " prefix, and the line break between
    // "unavailable" and "retry" has become a single space.
    EXPECT_EQ(json::toCompact(check.details()),
              "{\"reason\":\"Canonical post-state verification failed safely.\",\"error\":\"Bad state: node "
              "unavailable retry later\"}");
}

// Each of the three records breaks one part of the precondition: one is not finalized yet, one is
// finalized with a failed dispatch, and one is finalized without a dispatch result.
TEST(TransactionFinalizationPolicy, OnlyAFinalizedSuccessIsResolved) {
    auto failure = zuvo::testing::fullEvidenceRecord(State::finalized);
    failure.dispatchResult = TransactionDispatchResult(DispatchResultStatus::failure, RuntimeDispatchError("BadOrigin"));
    auto noResult = zuvo::testing::fullEvidenceRecord(State::finalized);
    noResult.dispatchResult.reset();
    for (const auto& fields : {zuvo::testing::fullEvidenceRecord(State::inBlock), failure, noResult}) {
        PolicyRig rig;
        try {
            runTask(rig.policy.resolveSuccessfulDispatch(TransactionLifecycleRecord(fields),
                                                         rig.verifier(PostStateVerificationStatus::confirmed)));
            // Reached when no error was thrown. It does not throw itself, so the checks after it
            // still run for this record.
            ADD_FAILURE() << "resolved";
        } catch (const errors::StateError& e) {
            EXPECT_EQ(e.message(), "Post-state resolution requires a finalized successful dispatch.");
        }
        // The precondition is checked before the verifier is called, so a record that does not
        // qualify causes no post-state reading.
        EXPECT_EQ(rig.calls, 0);
    }
}
