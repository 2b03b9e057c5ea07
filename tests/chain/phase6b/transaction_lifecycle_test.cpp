/*
 * Checks the record that describes one transaction on its way through the lifecycle: which state
 * changes are allowed, which evidence each state needs, and how the record is written to JSON and
 * read back. Most tests start from a record with full evidence, change one thing and compare the
 * outcome or the exact error text. The same invariants guard construction, transitions and
 * reading, so evidence that cannot be built cannot come in through stored text either. The last
 * test reads records marked with older schema numbers and checks which successes are kept and
 * which go back to needing verification.
 */
#include "chain/phase6b/transaction_lifecycle.h"
#include "record_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;
namespace errors = zuvo::platform::errors;
using State = TransactionLifecycleState;

namespace {

// The transition and guard tests loop over this list. A state missing here would go untested
// without any failure, so a new state belongs both here and in _allowed.
constexpr std::array kAllStates{State::preparing, State::awaitingAuthentication, State::signing,
                                State::submitting, State::submitted, State::inBlock, State::finalized,
                                State::succeeded, State::failed, State::unknownNeedsVerification};

// A well-formed hash of 66 characters: "0x" and 64 hex digits. The genesis rows below cut or alter
// it, so its length matters to them.
const std::string kGenesis = "0xf700ce25c3e19a11eb1aecc8bafba9369d4677b651bfc25b47f220326816d4d5";

// Builds a time from microseconds since the Unix epoch, the same count that ends a record's id.
UtcTime _at(long long micros) {
    return UtcTime{std::chrono::microseconds(micros)};
}

// Fixed content, because the first test compares its key with a literal value. Changing the
// pallet, call, arguments or signer changes that key.
TransactionIntent _intent() {
    return TransactionIntent("Nfts", "buy_item", json::Map{{"collection", 1}, {"item", 2}, {"bidPrice", "1000"}},
                             "5Signer");
}

// Gives a fresh set of fields by value that is valid for the state, so a test can remove or spoil
// one member without affecting another test.
TransactionLifecycleRecord::Fields _fullEvidence(State state) {
    return zuvo::testing::fullEvidenceRecord(state);
}

// Returns the message of an ArgumentError, or a fixed text when nothing is thrown, so a missing
// error shows up as a plain text mismatch. Exceptions of other types pass through and fail the
// test.
std::string _argumentError(const std::function<void()>& action) {
    try {
        action();
    } catch (const errors::ArgumentError& e) {
        return e.message();
    }
    return "(no argument error)";
}

// The same for FormatError. Its fixed text also serves the rows that accept any format error: they
// just check that the result is something else.
std::string _formatError(const std::function<void()>& action) {
    try {
        action();
    } catch (const errors::FormatError& e) {
        return e.message();
    }
    return "(no format error)";
}

// The expected table, written out apart from the code under test. It allows 24 of the 100 pairs.
// Every state that is not final may fail; unknownNeedsVerification can be entered from submitting
// up to finalized; succeeded is reached from finalized or from unknownNeedsVerification, so no
// path skips the evidence of finality.
bool _allowed(State from, State to) {
    switch (from) {
    case State::preparing: return to == State::awaitingAuthentication || to == State::failed;
    case State::awaitingAuthentication: return to == State::signing || to == State::failed;
    case State::signing: return to == State::submitting || to == State::failed;
    case State::submitting:
        return to == State::submitted || to == State::failed || to == State::unknownNeedsVerification;
    case State::submitted:
        return to == State::inBlock || to == State::finalized || to == State::failed ||
               to == State::unknownNeedsVerification;
    case State::inBlock:
        return to == State::finalized || to == State::failed || to == State::unknownNeedsVerification;
    case State::finalized:
        return to == State::succeeded || to == State::failed || to == State::unknownNeedsVerification;
    // Both are final: nothing leads out of them, not even a repeat of the same state.
    case State::succeeded:
    case State::failed: return false;
    // An unclear outcome may be settled later at any stage from submitted onwards. The stages
    // before that are closed, because going back to them would mean signing or sending again.
    case State::unknownNeedsVerification:
        return to == State::submitted || to == State::inBlock || to == State::finalized || to == State::succeeded ||
               to == State::failed;
    }
    return false;
}

} // namespace

TEST(TransactionLifecycle, PreparingMakesTheIdFromTheKeyAndMicroseconds) {
    // 14 December 2026, 13:30:21.123456 UTC.
    const auto record = TransactionLifecycleRecord::preparing(_at(1797255021123456), _intent(), true);
    // Pins the key literally. Reading recomputes the key from the stored evidence and refuses a
    // mismatch, so a change in how keys are made would turn existing records unreadable.
    EXPECT_EQ(_intent().key(), "zuvo-intent-v1:811d84318e9fe08a");
    // The id is the intent key, a colon and the creation time in microseconds. The same intent
    // prepared at another microsecond therefore gets another id but keeps its key.
    EXPECT_EQ(record.id(), "zuvo-intent-v1:811d84318e9fe08a:1797255021123456");
    EXPECT_EQ(record.state(), State::preparing);
    EXPECT_EQ(isoUtcText(record.createdAt()), "2026-12-14T13:30:21.123456Z");
    // The guard is on from the first state, before anything has been signed or sent.
    EXPECT_TRUE(record.protectsAgainstDuplicate());
    EXPECT_EQ(record.postStateVerification(), PostStateVerification::notRun());
}

// Every pair of states: the allowed ones give a record in the target state, every other one
// (the same state included) fails with the exact text and leaves nothing changed.
TEST(TransactionLifecycle, TransitionTableWithExactTexts) {
    for (const State from : kAllStates) {
        // With full evidence the target state's own requirements are already met, so a refusal
        // here can come from the transition table alone.
        const TransactionLifecycleRecord record(_fullEvidence(from));
        for (const State to : kAllStates) {
            SCOPED_TRACE(std::string(name(from)) + " -> " + std::string(name(to)));
            if (_allowed(from, to)) {
                EXPECT_EQ(record.transitionTo(to).state(), to);
                continue;
            }
            // A refused pair must throw the lifecycle exception, which carries both states as
            // values besides its text. Any other type escapes and fails the test.
            try {
                record.transitionTo(to);
                ADD_FAILURE() << "allowed";
            } catch (const LifecycleTransitionException& e) {
                EXPECT_EQ(e.text(), "Illegal transaction lifecycle transition: " + std::string(name(from)) + " -> " +
                                        std::string(name(to)) + ".");
                EXPECT_EQ(e.from(), from);
                EXPECT_EQ(e.to(), to);
            }
            // A transition returns a new record, so the one it was called on has to keep its state
            // after a refusal too.
            EXPECT_EQ(record.state(), from);
        }
    }
}

TEST(TransactionLifecycle, OnlyTheTwoFinalStatesStopGuarding) {
    for (const State state : kAllStates) {
        const TransactionLifecycleRecord record(_fullEvidence(state));
        // unknownNeedsVerification must keep guarding: by the table above it can still turn into
        // submitted, inBlock or succeeded, and a second attempt could then run beside the first.
        EXPECT_EQ(record.protectsAgainstDuplicate(), state != State::succeeded && state != State::failed)
            << name(state);
    }
}

// Each row breaks one rule of a record that is otherwise valid; the last rows break two and the
// earlier rule's text wins.
TEST(TransactionLifecycle, EachInvariantFailsAloneAndTheFirstWins) {
    using Fields = TransactionLifecycleRecord::Fields;
    // breakIt spoils fields that are valid for the given state, and constructing a record from
    // them must then fail with the message. Where the text begins with a state name, it is the
    // name of the state being built.
    struct Row {
        const char* what;
        State state;
        std::function<void(Fields&)> breakIt;
        const char* message;
    };
    // Cutting the genesis hash to 65 characters leaves "0x" and 63 digits; adding "g" restores the
    // length, so only the digit check can catch it. Among the periods, 2 is a power of two but
    // below the minimum of 4, 3 is also too small, 48 lies in range but is not a power of two, and
    // 131072 is twice the maximum of 65536. An empty transaction hash counts as a missing one.
    const std::vector<Row> rows{
        {"period without block", State::signing, [](Fields& f) { f.mortalityReferenceBlock.reset(); },
         "Mortality reference block and period must be recorded together."},
        {"block without period", State::signing, [](Fields& f) { f.mortalityPeriod.reset(); },
         "Mortality reference block and period must be recorded together."},
        {"genesis with 0X", State::signing, [](Fields& f) { f.genesisHash = "0X" + kGenesis.substr(2); },
         "Genesis hash evidence must be a 32-byte hex hash."},
        {"genesis of 63 digits", State::signing, [](Fields& f) { f.genesisHash = kGenesis.substr(0, 65); },
         "Genesis hash evidence must be a 32-byte hex hash."},
        {"genesis with a non-hex digit", State::signing,
         [](Fields& f) { f.genesisHash = kGenesis.substr(0, 65) + "g"; },
         "Genesis hash evidence must be a 32-byte hex hash."},
        {"negative reference block", State::signing, [](Fields& f) { f.mortalityReferenceBlock = BigInt(-1); },
         "Invalid mortal-era evidence."},
        {"period 2", State::signing, [](Fields& f) { f.mortalityPeriod = 2; }, "Invalid mortal-era evidence."},
        {"period 3", State::signing, [](Fields& f) { f.mortalityPeriod = 3; }, "Invalid mortal-era evidence."},
        {"period 48", State::signing, [](Fields& f) { f.mortalityPeriod = 48; }, "Invalid mortal-era evidence."},
        {"period 131072", State::signing, [](Fields& f) { f.mortalityPeriod = 131072; },
         "Invalid mortal-era evidence."},
        {"submitted without hash", State::submitted, [](Fields& f) { f.txHash.reset(); },
         "submitted requires both a transaction hash and submission time."},
        {"submitted with an empty hash", State::submitted, [](Fields& f) { f.txHash = ""; },
         "submitted requires both a transaction hash and submission time."},
        {"succeeded without submission time", State::succeeded, [](Fields& f) { f.submittedAt.reset(); },
         "succeeded requires both a transaction hash and submission time."},
        {"inBlock without hash", State::inBlock, [](Fields& f) { f.txHash.reset(); },
         "inBlock requires both a transaction hash and submission time."},
        {"finalized without submission time", State::finalized, [](Fields& f) { f.submittedAt.reset(); },
         "finalized requires both a transaction hash and submission time."},
        {"inBlock without inclusion", State::inBlock, [](Fields& f) { f.inclusionBlock.reset(); },
         "inBlock requires an inclusion block."},
        {"finalized without inclusion", State::finalized, [](Fields& f) { f.inclusionBlock.reset(); },
         "finalized requires an inclusion block."},
        {"succeeded without inclusion", State::succeeded, [](Fields& f) { f.inclusionBlock.reset(); },
         "succeeded requires an inclusion block."},
        {"finalized without finality", State::finalized, [](Fields& f) { f.finalityBlock.reset(); },
         "finalized requires a finality block."},
        {"succeeded without finality", State::succeeded, [](Fields& f) { f.finalityBlock.reset(); },
         "succeeded requires a finality block."},
        {"succeeded without dispatch", State::succeeded, [](Fields& f) { f.dispatchResult.reset(); },
         "succeeded requires a successful dispatch result."},
        {"succeeded with unknown dispatch", State::succeeded,
         [](Fields& f) { f.dispatchResult = TransactionDispatchResult::unknown(); },
         "succeeded requires a successful dispatch result."},
        {"succeeded with an inconclusive check", State::succeeded,
         [](Fields& f) {
             // An inconclusive check is not enough as long as the record requires one. The next
             // test builds the same value with the requirement switched off, and there it passes.
             f.postStateVerification = PostStateVerification(PostStateVerificationStatus::inconclusive, {}, {});
         },
         "succeeded requires confirmed canonical post-state evidence."},
        {"rules 1 and 2", State::signing,
         [](Fields& f) {
             // The missing period leaves a reference block on its own, and "0x" has no digits. The
             // pairing is checked before the genesis hash, so its text is the one reported.
             f.mortalityPeriod.reset();
             f.genesisHash = "0x";
         },
         "Mortality reference block and period must be recorded together."},
        {"rules 4 and 5", State::submitted,
         [](Fields& f) {
             // The era evidence is checked before the submission evidence, so the period of 48
             // hides the missing hash.
             f.mortalityPeriod = 48;
             f.txHash.reset();
         },
         "Invalid mortal-era evidence."},
        {"rules 6 and 7", State::finalized,
         [](Fields& f) {
             // Inclusion is asked for before finality, in the order in which a transaction reaches
             // them.
             f.inclusionBlock.reset();
             f.finalityBlock.reset();
         },
         "finalized requires an inclusion block."},
        {"rules 8 and 9", State::succeeded,
         [](Fields& f) {
             // The dispatch result is checked before the post-state evidence, although both are
             // missing for a success.
             f.dispatchResult.reset();
             f.postStateVerification = PostStateVerification::notRun();
         },
         "succeeded requires a successful dispatch result."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken anew for each row, so the damage done by one row cannot reach the next.
        Fields fields = _fullEvidence(row.state);
        row.breakIt(fields);
        EXPECT_EQ(_argumentError([&] { TransactionLifecycleRecord record(fields); }), row.message);
    }
}

TEST(TransactionLifecycle, ValidEvidenceEdgesPass) {
    // 4 and 65536 are the lowest and highest periods accepted, and 64 lies between them.
    for (const int64_t period : {4, 64, 65536}) {
        auto fields = _fullEvidence(State::signing);
        fields.mortalityPeriod = period;
        // The braces matter: with round brackets the statement would declare a new variable called
        // fields and test nothing about the values set above.
        EXPECT_NO_THROW(TransactionLifecycleRecord{fields}) << period;
    }
    auto upper = _fullEvidence(State::signing);
    // Upper-case digits are accepted although the prefix "0X" is refused, so the prefix and the
    // digits follow different rules.
    upper.genesisHash = "0x" + std::string(64, 'F');
    EXPECT_NO_THROW(TransactionLifecycleRecord{upper});
    // A check that is not required lets an unconfirmed success stand.
    auto unchecked = _fullEvidence(State::succeeded);
    unchecked.requiresPostStateVerification = false;
    // The same inconclusive status fails in the invariant table above, where the check is
    // required. The flag alone makes the difference.
    unchecked.postStateVerification = PostStateVerification(PostStateVerificationStatus::inconclusive, {}, {});
    EXPECT_NO_THROW(TransactionLifecycleRecord{unchecked});
    // failed and unknownNeedsVerification need nothing beyond the era and genesis rules.
    auto bare = TransactionLifecycleRecord::preparing(_at(0), _intent(), true);
    EXPECT_EQ(bare.transitionTo(State::failed).state(), State::failed);
}

TEST(TransactionLifecycle, TransitionKeepsWhatIsNotGivenAndPairsTheModuleErrorWithTheResult) {
    const auto moduleError = DecodedModuleError("AiPredictions", "InvalidConfidence", 12, {3, 0, 0, 0});
    const auto failure =
        TransactionDispatchResult(DispatchResultStatus::failure, RuntimeDispatchError("Module", moduleError));
    auto fields = _fullEvidence(State::inBlock);
    // The result and the module error are both removed, so whatever the later records hold must
    // have come from the transition.
    fields.dispatchResult.reset();
    fields.decodedModuleError.reset();
    const TransactionLifecycleRecord inBlock(fields);

    // A result whose system error names a module error brings it along.
    const auto finalized = inBlock.transitionTo(State::finalized, {.dispatchResult = failure});
    EXPECT_EQ(finalized.decodedModuleError(), moduleError);
    EXPECT_EQ(finalized.inclusionBlock(), inBlock.inclusionBlock());
    EXPECT_EQ(finalized.nonce(), inBlock.nonce());

    // A module error given alone is not stored; a given module error wins over the result's.
    const auto other = DecodedModuleError("Pallet 20", "Error 5", 20, {5});
    // The stored module error describes the stored dispatch result. This record has no result, so
    // an error given without one is dropped.
    EXPECT_EQ(inBlock.transitionTo(State::failed, {.decodedModuleError = other}).decodedModuleError(), std::nullopt);
    // Here both are given, and they differ: the explicit error from pallet 20 is kept and not the
    // one from pallet 12 inside the result.
    EXPECT_EQ(inBlock.transitionTo(State::failed, {.dispatchResult = failure, .decodedModuleError = other})
                  .decodedModuleError(),
              other);
    // A new result without a module error clears the old one.
    EXPECT_EQ(finalized.transitionTo(State::failed, {.dispatchResult = TransactionDispatchResult::unknown()})
                  .decodedModuleError(),
              std::nullopt);
    // A sudo failure's module error is taken when the system error has none.
    const auto sudoFailure = TransactionDispatchResult(
        DispatchResultStatus::failure, std::nullopt,
        SudoDispatchResult(DispatchResultStatus::failure, RuntimeDispatchError("Module", moduleError)));
    EXPECT_EQ(inBlock.transitionTo(State::finalized, {.dispatchResult = sudoFailure}).decodedModuleError(),
              moduleError);
}

// The fault behind an unreadable journal: a value that the JSON form would refuse must not be
// made at all, so no record can ever carry it into the journal.
TEST(TransactionLifecycle, DispatchValuesRefuseWhatReadingWouldRefuse) {
    using S = DispatchResultStatus;
    // These three parts are valid by themselves, so in the rows that combine them the refusal
    // comes from the combination.
    const auto error = RuntimeDispatchError("BadOrigin");
    const auto failedSudo = SudoDispatchResult(S::failure, error);
    const auto okSudo = SudoDispatchResult(S::success);
    struct Row {
        const char* what;
        std::function<void()> build;
        const char* message;
    };
    // A failure must hold exactly one error, and a successful sudo result counts as none. So
    // failure with okSudo has zero errors, failure with error and failedSudo has two, and failure
    // with error and okSudo has one, which the last line of this test accepts. An unknown result
    // may not even hold a successful sudo, since that would be a definite outcome.
    const std::vector<Row> rows{
        {"failure without any error", [] { static_cast<void>(TransactionDispatchResult(S::failure)); },
         "A failed dispatch requires exactly one system or sudo error."},
        {"failure with a successful sudo only", [&] { TransactionDispatchResult(S::failure, std::nullopt, okSudo); },
         "A failed dispatch requires exactly one system or sudo error."},
        {"failure with both errors", [&] { TransactionDispatchResult(S::failure, error, failedSudo); },
         "A failed dispatch requires exactly one system or sudo error."},
        {"success with a system error", [&] { TransactionDispatchResult(S::success, error); },
         "A successful dispatch cannot contain failure or unknown evidence."},
        {"success with a failed sudo", [&] { TransactionDispatchResult(S::success, std::nullopt, failedSudo); },
         "A successful dispatch cannot contain failure or unknown evidence."},
        {"unknown with a sudo result", [&] { TransactionDispatchResult(S::unknown, std::nullopt, okSudo); },
         "An unknown dispatch cannot contain definitive dispatch evidence."},
        {"sudo failure without error", [] { static_cast<void>(SudoDispatchResult(S::failure)); },
         "A failed sudo dispatch requires a dispatch error."},
        {"sudo success with error", [&] { SudoDispatchResult(S::success, error); },
         "Only a failed sudo dispatch may contain a dispatch error."},
        {"sudo unknown with error", [&] { SudoDispatchResult(S::unknown, error); },
         "Only a failed sudo dispatch may contain a dispatch error."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(_argumentError(row.build), row.message);
    }
    // What may be built: a failure with a system error beside a successful sudo result.
    EXPECT_NO_THROW(TransactionDispatchResult(S::failure, error, okSudo));
}

TEST(TransactionLifecycle, EveryKindOfEvidenceRoundTripsByteForByte) {
    const TransactionLifecycleRecord record(_fullEvidence(State::succeeded));
    const std::string text = json::toCompact(record.toJson());
    // This nonce is 2^64 + 5, too large for a 64-bit integer. It is written as decimal text in
    // quotes, because a JSON number could lose digits in a reader that uses doubles.
    EXPECT_NE(text.find("\"nonce\":\"18446744073709551621\""), std::string::npos);
    // The fraction keeps all six digits. Rounding to milliseconds would lose the last microsecond
    // and make the record read back unequal.
    EXPECT_NE(text.find("\"submittedAt\":\"2026-12-14T13:30:25.500001Z\""), std::string::npos);
    const auto back = TransactionLifecycleRecord::fromJson(json::parse(text).asMap());
    EXPECT_EQ(back, record);
    // Equal records could still be written differently, so the text is compared as well. This
    // covers member order and number format.
    EXPECT_EQ(json::toCompact(back.toJson()), text);
}

TEST(TransactionLifecycle, RecordWithoutEvidenceHasOnlyTheRequiredMembers) {
    // The time is a whole number of milliseconds, so its text ends in .123Z with three digits,
    // where 1797255021123456 gives six.
    const auto record = TransactionLifecycleRecord::preparing(_at(1797255021123000), _intent(), true);
    std::vector<std::string> members;
    for (const auto& [key, value] : record.toJson()) members.push_back(key);
    // Optional evidence must be left out, not written as null. The comparison also fixes the order
    // of the members, which the byte-for-byte checks on stored text depend on.
    EXPECT_EQ(members, (std::vector<std::string>{"schemaVersion", "id", "intentKey", "state", "pallet", "call",
                                                 "argumentsSummary", "signer", "createdAt",
                                                 "requiresPostStateVerification", "relevantEvents",
                                                 "postStateVerification"}));
    EXPECT_EQ(record.toJson().at("createdAt").asString(), "2026-12-14T13:30:21.123Z");
    EXPECT_EQ(TransactionLifecycleRecord::fromJson(record.toJson()), record);
}

// Reading refusals beyond the shared vectors: schema forms, mistyped members, unreadable numbers
// and times.
TEST(TransactionLifecycle, ReadingRefusesMalformedMembers) {
    // A valid submitted record in its JSON form. It reads without error as it stands, so a refusal
    // below is due to the row's edit.
    const json::Map good = TransactionLifecycleRecord(_fullEvidence(State::submitted)).toJson();
    struct Row {
        const char* what;
        std::function<void(json::Map&)> edit;
        const char* message;  // nullptr: any format error
    };
    // Version 4.0 is refused because the schema must be an integer, even though the value is
    // equal. Changing the signer or the stored key gives the same error, since the key is computed
    // again from the evidence and compared. Large numbers must be plain decimal text: a JSON
    // number, a hex prefix, a plus, a lone minus, a leading space and empty text are all refused.
    // The period is the reverse case, a JSON number that may not be text.
    const std::vector<Row> rows{
        {"schema 0", [](json::Map& m) { m.set("schemaVersion", 0); }, "Unsupported transaction record schema."},
        {"schema missing", [](json::Map& m) { m.erase("schemaVersion"); }, "Unsupported transaction record schema."},
        {"schema 4.0", [](json::Map& m) { m.set("schemaVersion", 4.0); }, "Unsupported transaction record schema."},
        {"state lower-case variant", [](json::Map& m) { m.set("state", "inblock"); }, "Unknown enum value: inblock"},
        {"post-state status", [](json::Map& m) { m.set("postStateVerification", json::Map{{"status", "ok"}}); },
         "Unknown enum value: ok"},
        {"signer edited", [](json::Map& m) { m.set("signer", "5Other"); },
         "Persisted transaction intent key does not match its evidence."},
        {"stored key of another intent", [](json::Map& m) { m.set("intentKey", "zuvo-intent-v1:0000000000000000"); },
         "Persisted transaction intent key does not match its evidence."},
        {"nonce as a number", [](json::Map& m) { m.set("nonce", 7); }, nullptr},
        {"nonce not decimal", [](json::Map& m) { m.set("nonce", "0x07"); }, nullptr},
        {"nonce with a plus", [](json::Map& m) { m.set("nonce", "+7"); }, nullptr},
        {"nonce a sign alone", [](json::Map& m) { m.set("nonce", "-"); }, nullptr},
        {"nonce empty", [](json::Map& m) { m.set("nonce", ""); }, nullptr},
        {"block number with a space", [](json::Map& m) { m.set("inclusionBlock", json::Map{{"number", " 7"}, {"hash", "0x01"}}); },
         nullptr},
        {"period as text", [](json::Map& m) { m.set("mortalityPeriod", "64"); }, nullptr},
        {"createdAt with an offset", [](json::Map& m) { m.set("createdAt", "2026-12-14T13:30:21.123+01:00"); },
         nullptr},
        {"createdAt on 30 February", [](json::Map& m) { m.set("createdAt", "2026-02-30T13:30:21.123Z"); }, nullptr},
        {"relevantEvents missing", [](json::Map& m) { m.erase("relevantEvents"); }, nullptr},
        {"requiresPostStateVerification missing", [](json::Map& m) { m.erase("requiresPostStateVerification"); },
         nullptr},
        {"event without fields", [](json::Map& m) { m.set("relevantEvents", json::List{json::Map{{"pallet", "S"}, {"event", "E"}}}); },
         nullptr},
        {"block number missing", [](json::Map& m) { m.set("inclusionBlock", json::Map{{"hash", "0x01"}}); }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Edits a copy, so good stays valid for the following rows.
        json::Map edited = good;
        row.edit(edited);
        const std::string message = _formatError([&] { TransactionLifecycleRecord::fromJson(edited); });
        // A null message means that the wording is left open: the read must still throw a
        // FormatError, but its text may change.
        if (row.message != nullptr) {
            EXPECT_EQ(message, row.message);
        } else {
            EXPECT_NE(message, "(no format error)");
        }
    }
}

// A leading zero is a decimal zero, never the mark of an octal number: "0878" is no error and
// "0777" is not 511.
TEST(TransactionLifecycle, DecimalMembersWithLeadingZerosReadAsDecimal) {
    struct Row {
        const char* stored;
        const char* readAs;
    };
    // Read as octal, "0777" would be 511 and "0878" would be an error, because 8 is not an octal
    // digit. "00" must shrink to one zero, not to empty text. The last value is above 2^64, so
    // skipping zeros must also work for numbers wider than 64 bits.
    const std::vector<Row> rows{{"0777", "777"}, {"0878", "878"}, {"00", "0"}, {"0018446744073709551621", "18446744073709551621"}};
    const json::Map good = TransactionLifecycleRecord(_fullEvidence(State::finalized)).toJson();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        json::Map stored = good;
        // The inner map is a copy, so it has to be set back into the stored record after its
        // number is changed.
        json::Map block = stored.at("inclusionBlock").asMap();
        block.set("number", row.stored);
        stored.set("inclusionBlock", block);
        stored.set("nonce", row.stored);
        stored.set("mortalityReferenceBlock", row.stored);
        // Writing the record again shows the value that was read: the zeros are gone, so it was
        // held as a number and not passed through as text.
        const json::Map back = TransactionLifecycleRecord::fromJson(stored).toJson();
        EXPECT_EQ(back.at("inclusionBlock").asMap().at("number").asString(), row.readAs);
        EXPECT_EQ(back.at("nonce").asString(), row.readAs);
        EXPECT_EQ(back.at("mortalityReferenceBlock").asString(), row.readAs);
    }
}

TEST(TransactionLifecycle, OldSchemasMigrateSuccessesWithoutTheirCheck) {
    // schema, pallet, call and check describe the old success as stored; readAs and required are
    // what today's reader must make of it.
    struct Row {
        int schema;
        const char* pallet;
        const char* call;
        PostStateVerificationStatus check;
        State readAs;
        bool required;
    };
    using P = PostStateVerificationStatus;
    // For schema 1 the need for a check follows from the pallet and call: staking and unstaking
    // need none, the payout claim and the purchase do. The names are matched by case, so
    // "aipredictions" gets no exemption. A success that needs a check but has no confirmed one is
    // read as unknownNeedsVerification, which turns the duplicate guard back on.
    const std::vector<Row> rows{
        {1, "AiPredictions", "stake_on_prediction_outcome_side", P::notRun, State::succeeded, false},
        {1, "AiPredictions", "unstake_from_prediction_outcome_side", P::notRun, State::succeeded, false},
        {1, "AiPredictions", "claim_prediction_market_payout", P::notRun, State::unknownNeedsVerification, true},
        {1, "aipredictions", "stake_on_prediction_outcome_side", P::notRun, State::unknownNeedsVerification, true},
        {1, "Nfts", "buy_item", P::confirmed, State::succeeded, true},
        {2, "Nfts", "buy_item", P::inconclusive, State::unknownNeedsVerification, true},
        {2, "Nfts", "buy_item", P::confirmed, State::succeeded, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.schema) + " " + row.pallet + "." + row.call);
        const TransactionIntent intent(row.pallet, row.call, json::Map{{"predictionId", 19}}, "5Signer");
        auto fields = _fullEvidence(State::finalized);
        // Key, pallet, call and arguments must change together. Reading recomputes the key, and a
        // leftover value from the full evidence would fail there before the migration is reached.
        fields.intentKey = intent.key();
        fields.pallet = row.pallet;
        fields.call = row.call;
        fields.argumentsSummary = intent.arguments();
        // Today's rules refuse a succeeded record whose required check is not confirmed. With the
        // requirement off, the old success can be built first and given its old schema and flag in
        // the JSON afterwards.
        fields.requiresPostStateVerification = false;
        fields.postStateVerification = PostStateVerification(row.check, {}, {});
        auto stored = TransactionLifecycleRecord(fields).transitionTo(State::succeeded).toJson();
        stored.set("schemaVersion", row.schema);
        // Schema 1 ignores a stored requirement; schema 2 reads it.
        stored.set("requiresPostStateVerification", row.schema == 1 ? !row.required : row.required);
        const auto read = TransactionLifecycleRecord::fromJson(stored);
        // State and requirement are checked apart, because a confirmed purchase stays succeeded
        // while its check is still marked as required.
        EXPECT_EQ(read.state(), row.readAs);
        EXPECT_EQ(read.requiresPostStateVerification(), row.required);
    }
}
