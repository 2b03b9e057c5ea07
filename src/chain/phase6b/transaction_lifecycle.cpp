/*
 * Holds the rules of a reviewed operation's life: which state may follow which, what evidence a
 * state needs, and how a record becomes JSON and is read back. A record starts in preparing, and
 * transitionTo copies it with new evidence instead of changing it. Those two and fromJson all end
 * in the record's constructor, which redacts the arguments and checks the invariants. The parts
 * check themselves in the same way, with ArgumentError for bad values from code and FormatError
 * for bad values from a document.
 */
#include "chain/phase6b/transaction_lifecycle.h"

#include "chain/phase6b/redaction.h"

#include <algorithm>
#include <array>

namespace zuvo::chain::phase6b {

using platform::errors::ArgumentError;
using platform::errors::FormatError;
using State = TransactionLifecycleState;

// Names ------------------------------------------------------------------------------------------

namespace {

// Indexed by the enumerator's number, so the order must match the enum's declaration. These names
// are also the stored form: renaming one makes documents that hold the old name unreadable.
constexpr std::array<std::string_view, 10> kStateNames{
    "preparing", "awaitingAuthentication", "signing",   "submitting", "submitted",
    "inBlock",   "finalized",              "succeeded", "failed",     "unknownNeedsVerification"};
constexpr std::array<std::string_view, 3> kDispatchNames{"success", "failure", "unknown"};
constexpr std::array<std::string_view, 4> kPostStateNames{"notRun", "confirmed", "contradicted", "inconclusive"};

// The last branch takes any type that is not one of the first two, so a further enum needs a
// branch of its own here.
template <class E>
constexpr auto& _namesOf() {
    if constexpr (std::is_same_v<E, TransactionLifecycleState>) {
        return kStateNames;
    } else if constexpr (std::is_same_v<E, DispatchResultStatus>) {
        return kDispatchNames;
    } else {
        return kPostStateNames;
    }
}

} // namespace

// at() throws std::out_of_range for a number outside the table instead of reading past its end.
std::string_view name(TransactionLifecycleState state) {
    return kStateNames.at(static_cast<size_t>(state));
}

std::string_view name(DispatchResultStatus status) {
    return kDispatchNames.at(static_cast<size_t>(status));
}

std::string_view name(PostStateVerificationStatus status) {
    return kPostStateNames.at(static_cast<size_t>(status));
}

// The position of an exact, case-sensitive match is the enumerator: "signing" is found at index 2
// and becomes the state numbered 2. Text that matches no name is a FormatError.
template <class E>
E enumByName(std::string_view text) {
    const auto& names = _namesOf<E>();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    throw FormatError("Unknown enum value: " + std::string(text));
}

// Explicit instantiations, needed because the template's body is in this source file and callers
// elsewhere have to link against it.
template TransactionLifecycleState enumByName<TransactionLifecycleState>(std::string_view);
template DispatchResultStatus enumByName<DispatchResultStatus>(std::string_view);
template PostStateVerificationStatus enumByName<PostStateVerificationStatus>(std::string_view);

// A finalized record still counts as unresolved, as does unknownNeedsVerification: finality alone
// does not settle what the operation achieved.
bool isUnresolved(TransactionLifecycleState state) {
    return state != State::succeeded && state != State::failed;
}

// The table of legal moves. Up to signing a record can only advance one step or fail; from
// submitting on, the outcome may also be unknown. An unknown record can return to submitted,
// inBlock or finalized, or be settled directly. No state lists itself, so repeating a state is
// refused as well.
bool transitionAllowed(TransactionLifecycleState from, TransactionLifecycleState to) {
    const auto allowed = [&](std::initializer_list<State> targets) {
        return std::find(targets.begin(), targets.end(), to) != targets.end();
    };
    switch (from) {
    case State::preparing: return allowed({State::awaitingAuthentication, State::failed});
    case State::awaitingAuthentication: return allowed({State::signing, State::failed});
    case State::signing: return allowed({State::submitting, State::failed});
    case State::submitting: return allowed({State::submitted, State::failed, State::unknownNeedsVerification});
    case State::submitted:
        return allowed({State::inBlock, State::finalized, State::failed, State::unknownNeedsVerification});
    case State::inBlock: return allowed({State::finalized, State::failed, State::unknownNeedsVerification});
    case State::finalized: return allowed({State::succeeded, State::failed, State::unknownNeedsVerification});
    case State::succeeded:
    case State::failed: return false;
    case State::unknownNeedsVerification:
        return allowed({State::submitted, State::inBlock, State::finalized, State::succeeded, State::failed});
    }
    return false;
}

// Attempts at one intent share the key and are told apart by their creation time. Neither part
// changes in a transition, so an attempt keeps its id for life.
std::string lifecycleRecordId(std::string_view intentKey, UtcTime createdAt) {
    return std::string(intentKey) + ":" + std::to_string(epochMicros(createdAt));
}

LifecycleTransitionException::LifecycleTransitionException(TransactionLifecycleState from,
                                                           TransactionLifecycleState to)
    : Error("", "Illegal transaction lifecycle transition: " + std::string(name(from)) + " -> " +
                    std::string(name(to)) + "."),
      _from(from), _to(to) {}

// Reading JSON -----------------------------------------------------------------------------------

namespace {

// Being noreturn lets the readers below use a value straight after their check, with no return on
// the failing path.
[[noreturn]] void _badMember(std::string_view key) {
    throw FormatError("Missing or invalid transaction record member \"" + std::string(key) + "\".");
}

/// The member's value; nullptr when it is absent or null.
const json::Value* _present(const json::Map& map, std::string_view key) {
    const json::Value* value = map.find(key);
    return value == nullptr || value->isNull() ? nullptr : value;
}

// Treats an explicit null like a missing member: both are a FormatError that names the key.
const json::Value& _required(const json::Map& map, std::string_view key) {
    const json::Value* value = _present(map, key);
    if (value == nullptr) _badMember(key);
    return *value;
}

// The reference points into the map, so the map must outlive its use; the same holds for _object
// and _array.
const std::string& _text(const json::Map& map, std::string_view key) {
    const json::Value& value = _required(map, key);
    if (!value.isString()) _badMember(key);
    return value.asString();
}

const json::Map& _object(const json::Map& map, std::string_view key) {
    const json::Value& value = _required(map, key);
    if (!value.isMap()) _badMember(key);
    return value.asMap();
}

const json::List& _array(const json::Map& map, std::string_view key) {
    const json::Value& value = _required(map, key);
    if (!value.isList()) _badMember(key);
    return value.asList();
}

// Only an absent or null member gives nullopt. A member of the wrong type still fails in _text, so
// damaged evidence is not mistaken for missing evidence.
std::optional<std::string> _optionalText(const json::Map& map, std::string_view key) {
    if (_present(map, key) == nullptr) return std::nullopt;
    return _text(map, key);
}

// Returns a pointer into the map, or nullptr when the member is absent or null; a value that is
// not a map is a FormatError.
const json::Map* _optionalObject(const json::Map& map, std::string_view key) {
    if (_present(map, key) == nullptr) return nullptr;
    return &_object(map, key);
}

// Takes the value itself, not a map, so that it serves both single members and list items. A
// number written as text is refused.
int64_t _integer(const json::Value& value, std::string_view key) {
    if (!value.isInt()) _badMember(key);
    return value.asInt();
}

std::optional<int64_t> _optionalInteger(const json::Map& map, std::string_view key) {
    const json::Value* value = _present(map, key);
    if (value == nullptr) return std::nullopt;
    return _integer(*value, key);
}

/// Decimal text, optionally negative; leading zeros read as decimal zeros.
BigInt _decimal(const std::string& text, std::string_view key) {
    // The cap of 4096 characters, sign included, bounds the parsing work a document can cause.
    // Longer text is not parsed and fails like text that is no number.
    std::optional<BigInt> value;
    if (text.size() <= 4096) value = json::parseDecimal(text);
    if (!value) _badMember(key);
    return *value;
}

std::optional<BigInt> _optionalDecimal(const json::Map& map, std::string_view key) {
    const auto text = _optionalText(map, key);
    if (!text) return std::nullopt;
    return _decimal(*text, key);
}

// A missing or non-text member is reported by its key; text that is not a time is left to
// parseIsoUtc.
UtcTime _time(const json::Map& map, std::string_view key) {
    return parseIsoUtc(_text(map, key));
}

std::optional<UtcTime> _optionalTime(const json::Map& map, std::string_view key) {
    if (_present(map, key) == nullptr) return std::nullopt;
    return _time(map, key);
}

template <class E>
E _enumMember(const json::Map& map, std::string_view key) {
    return enumByName<E>(_text(map, key));
}

// int64_t is long on some platforms and long long on others; the cast hands the JSON value the
// same type on all of them.
json::List _integers(const std::vector<int64_t>& values) {
    json::List list;
    for (const int64_t v : values) list.emplace_back(static_cast<long long>(v));
    return list;
}

json::List _texts(const std::vector<std::string>& values) {
    json::List list;
    for (const auto& v : values) list.emplace_back(v);
    return list;
}

// Consistency of dispatch values ---------------------------------------------------------------------

std::optional<std::string> _sudoRefusal(DispatchResultStatus status, bool hasError) {
    // The refusal is returned as text so that the constructor can throw it as an ArgumentError and
    // fromJson as a FormatError. Together the two tests demand an error exactly when the status is
    // failure.
    if (status == DispatchResultStatus::failure && !hasError) return "A failed sudo dispatch requires a dispatch error.";
    if (status != DispatchResultStatus::failure && hasError) {
        return "Only a failed sudo dispatch may contain a dispatch error.";
    }
    return std::nullopt;
}

// Judges the outer status against both sources of evidence, the system error and the sudo result.
// Returns the refusal text, or nullopt when they agree.
std::optional<std::string> _dispatchRefusal(DispatchResultStatus status, bool hasSystemError,
                                            const std::optional<SudoDispatchResult>& sudo) {
    switch (status) {
    case DispatchResultStatus::success:
        // A sudo call can succeed outside while its inner call fails, so a sudo result that is not
        // a success rules out overall success. No sudo result at all is fine.
        if (hasSystemError || (sudo && sudo->status() != DispatchResultStatus::success)) {
            return "A successful dispatch cannot contain failure or unknown evidence.";
        }
        return std::nullopt;
    case DispatchResultStatus::unknown:
        // Even a sudo result whose own status is unknown is refused here; an unknown dispatch
        // carries no evidence.
        if (hasSystemError || sudo) return "An unknown dispatch cannot contain definitive dispatch evidence.";
        return std::nullopt;
    case DispatchResultStatus::failure: {
        const bool sudoFailed = sudo && sudo->status() == DispatchResultStatus::failure;
        // Equal flags mean both sources failed or neither did, and both cases are refused. A
        // system error beside a successful sudo result passes, since just one of the two failed.
        if (hasSystemError == sudoFailed) return "A failed dispatch requires exactly one system or sudo error.";
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Invariants -------------------------------------------------------------------------------------

bool _isGenesisHash(const std::string& text) {
    // "0x" and 64 digits make 66 characters. The length is tested first, which keeps the two index
    // reads and the start at offset 2 inside the text.
    if (text.size() != 66 || text[0] != '0' || text[1] != 'x') return false;
    return std::all_of(text.begin() + 2, text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// A power of two has one bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, while 100
// & 99 is 96. The lower bound also keeps out 0, which the bit test alone would accept.
bool _isMortalityPeriod(int64_t period) {
    return period >= 4 && period <= 65536 && (period & (period - 1)) == 0;
}

bool _in(State state, std::initializer_list<State> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Returns the first broken rule, or nullopt. The demands grow along the way from submitted to
// succeeded; failed and unknownNeedsVerification ask for no chain evidence, because a record can
// reach them without any.
std::optional<std::string> _firstBrokenInvariant(const TransactionLifecycleRecord::Fields& f) {
    const std::string stateName(name(f.state));
    // Checked for all states: one of the two without the other does not describe a mortal era.
    if (f.mortalityReferenceBlock.has_value() != f.mortalityPeriod.has_value()) {
        return "Mortality reference block and period must be recorded together.";
    }
    if (f.genesisHash && !_isGenesisHash(*f.genesisHash)) return "Genesis hash evidence must be a 32-byte hex hash.";
    if (f.mortalityReferenceBlock && *f.mortalityReferenceBlock < 0) return "Invalid mortal-era evidence.";
    if (f.mortalityPeriod && !_isMortalityPeriod(*f.mortalityPeriod)) return "Invalid mortal-era evidence.";
    // Holds for a move out of unknownNeedsVerification too: the hash and the submission time must
    // already be in the record or come with that transition.
    if (_in(f.state, {State::submitted, State::inBlock, State::finalized, State::succeeded}) &&
        (!f.txHash || f.txHash->empty() || !f.submittedAt)) {
        return stateName + " requires both a transaction hash and submission time.";
    }
    if (_in(f.state, {State::inBlock, State::finalized, State::succeeded}) && !f.inclusionBlock) {
        return stateName + " requires an inclusion block.";
    }
    if (_in(f.state, {State::finalized, State::succeeded}) && !f.finalityBlock) {
        return stateName + " requires a finality block.";
    }
    // A finalized record may still lack a dispatch result; success may not. Where a check is
    // required, notRun, contradicted and inconclusive all block success alike.
    if (f.state == State::succeeded) {
        if (!f.dispatchResult || f.dispatchResult->status() != DispatchResultStatus::success) {
            return "succeeded requires a successful dispatch result.";
        }
        if (f.requiresPostStateVerification &&
            f.postStateVerification.status() != PostStateVerificationStatus::confirmed) {
            return "succeeded requires confirmed canonical post-state evidence.";
        }
    }
    return std::nullopt;
}

// Used for schema 1 records, whose requirement is worked out and not read. The two named calls of
// this one pallet need no check; any other pair does.
bool _derivedPostStateRequirement(const std::string& pallet, const std::string& call) {
    return !(pallet == "AiPredictions" &&
             (call == "stake_on_prediction_outcome_side" || call == "unstake_from_prediction_outcome_side"));
}

} // namespace

// Parts ------------------------------------------------------------------------------------------

json::Map BlockReference::toJson() const {
    // The number is written as decimal text, so a large block number keeps all its digits;
    // fromJson expects text and refuses a JSON number.
    return json::Map{{"number", _number.str()}, {"hash", _hash}};
}

BlockReference BlockReference::fromJson(const json::Map& map) {
    return BlockReference(_decimal(_text(map, "number"), "number"), _text(map, "hash"));
}

// Both lists are written even when empty, while palletIndex is left out when it is not known.
json::Map DecodedModuleError::toJson() const {
    json::Map map{{"pallet", _pallet}, {"error", _error}};
    if (_palletIndex) map.set("palletIndex", static_cast<long long>(*_palletIndex));
    map.set("errorBytes", _integers(_errorBytes));
    map.set("docs", _texts(_docs));
    return map;
}

// Absent or null lists read as empty, but a single item of the wrong type fails the whole error.
// pallet and error are required.
DecodedModuleError DecodedModuleError::fromJson(const json::Map& map) {
    std::vector<int64_t> bytes;
    if (_present(map, "errorBytes") != nullptr) {
        for (const auto& item : _array(map, "errorBytes")) bytes.push_back(_integer(item, "errorBytes"));
    }
    std::vector<std::string> docs;
    if (_present(map, "docs") != nullptr) {
        for (const auto& item : _array(map, "docs")) {
            if (!item.isString()) _badMember("docs");
            docs.push_back(item.asString());
        }
    }
    return DecodedModuleError(_text(map, "pallet"), _text(map, "error"), _optionalInteger(map, "palletIndex"),
                              std::move(bytes), std::move(docs));
}

// Carries a fixed text and nothing of what the runtime returned, so unknown content does not enter
// the record this way.
RuntimeDispatchError RuntimeDispatchError::unrecognized() {
    return RuntimeDispatchError("UnknownDispatchError", std::nullopt,
                                "The runtime returned an unrecognized dispatch error.");
}

// Missing parts are left out, not written as null; fromJson accepts either form.
json::Map RuntimeDispatchError::toJson() const {
    json::Map map{{"kind", _kind}};
    if (_moduleError) map.set("moduleError", _moduleError->toJson());
    if (_safeDetails) map.set("safeDetails", *_safeDetails);
    return map;
}

RuntimeDispatchError RuntimeDispatchError::fromJson(const json::Map& map) {
    std::optional<DecodedModuleError> moduleError;
    if (const auto* m = _optionalObject(map, "moduleError")) moduleError = DecodedModuleError::fromJson(*m);
    return RuntimeDispatchError(_text(map, "kind"), std::move(moduleError), _optionalText(map, "safeDetails"));
}

// The rule is tested on the stored members because the error parameter has already been moved
// from.
SudoDispatchResult::SudoDispatchResult(DispatchResultStatus status, std::optional<RuntimeDispatchError> error)
    : _status(status), _error(std::move(error)) {
    if (const auto refusal = _sudoRefusal(_status, _error.has_value())) throw ArgumentError(*refusal);
}

json::Map SudoDispatchResult::toJson() const {
    json::Map map{{"status", std::string(name(_status))}};
    if (_error) map.set("error", _error->toJson());
    return map;
}

// Applies the rule before constructing; otherwise the constructor would report a bad document as
// an ArgumentError.
SudoDispatchResult SudoDispatchResult::fromJson(const json::Map& map) {
    const auto status = _enumMember<DispatchResultStatus>(map, "status");
    std::optional<RuntimeDispatchError> error;
    if (const auto* e = _optionalObject(map, "error")) error = RuntimeDispatchError::fromJson(*e);
    if (const auto refusal = _sudoRefusal(status, error.has_value())) throw FormatError(*refusal);
    return SudoDispatchResult(status, std::move(error));
}

// As in SudoDispatchResult, the members are checked, not the moved-from parameters. An object that
// exists therefore has a status that agrees with its evidence.
TransactionDispatchResult::TransactionDispatchResult(DispatchResultStatus status,
                                                     std::optional<RuntimeDispatchError> systemError,
                                                     std::optional<SudoDispatchResult> sudoResult)
    : _status(status), _systemError(std::move(systemError)), _sudoResult(std::move(sudoResult)) {
    if (const auto refusal = _dispatchRefusal(_status, _systemError.has_value(), _sudoResult)) {
        throw ArgumentError(*refusal);
    }
}

// Looks at the system error first, then at the sudo error. The constructor's rule lets at most one
// of them be present, so the order cannot hide a second module error. Returns nullopt when neither
// names a module.
std::optional<DecodedModuleError> TransactionDispatchResult::moduleError() const {
    if (_systemError && _systemError->moduleError()) return _systemError->moduleError();
    if (_sudoResult && _sudoResult->error() && _sudoResult->error()->moduleError()) {
        return _sudoResult->error()->moduleError();
    }
    return std::nullopt;
}

json::Map TransactionDispatchResult::toJson() const {
    json::Map map{{"status", std::string(name(_status))}};
    if (_systemError) map.set("systemError", _systemError->toJson());
    if (_sudoResult) map.set("sudoResult", _sudoResult->toJson());
    return map;
}

// The sudo result is read and checked by its own rule first, then the combination is checked. A
// failed sudo result without an error is thus refused before the outer status is considered.
TransactionDispatchResult TransactionDispatchResult::fromJson(const json::Map& map) {
    const auto status = _enumMember<DispatchResultStatus>(map, "status");
    std::optional<RuntimeDispatchError> systemError;
    if (const auto* e = _optionalObject(map, "systemError")) systemError = RuntimeDispatchError::fromJson(*e);
    std::optional<SudoDispatchResult> sudoResult;
    if (const auto* s = _optionalObject(map, "sudoResult")) sudoResult = SudoDispatchResult::fromJson(*s);
    if (const auto refusal = _dispatchRefusal(status, systemError.has_value(), sudoResult)) {
        throw FormatError(*refusal);
    }
    return TransactionDispatchResult(status, std::move(systemError), std::move(sudoResult));
}

// Redaction happens here, so events built by code and events read from a document both pass
// through it, and toJson can write the fields as they are.
LifecycleRelevantEvent::LifecycleRelevantEvent(std::string pallet, std::string event, const json::Map& fields)
    : _pallet(std::move(pallet)), _event(std::move(event)), _fields(_safeMap(fields)) {}

json::Map LifecycleRelevantEvent::toJson() const {
    return json::Map{{"pallet", _pallet}, {"event", _event}, {"fields", _fields}};
}

LifecycleRelevantEvent LifecycleRelevantEvent::fromJson(const json::Map& map) {
    return LifecycleRelevantEvent(_text(map, "pallet"), _text(map, "event"), _object(map, "fields"));
}

// The details are redacted on the way in, whichever path builds the check. The time is optional
// because a check that has not run has none.
PostStateVerification::PostStateVerification(PostStateVerificationStatus status, std::optional<UtcTime> checkedAt,
                                             const json::Map& details)
    : _status(status), _checkedAt(checkedAt), _details(_safeMap(details)) {}

json::Map PostStateVerification::toJson() const {
    json::Map map{{"status", std::string(name(_status))}};
    if (_checkedAt) map.set("checkedAt", isoUtcText(*_checkedAt));
    map.set("details", _details);
    return map;
}

// details is required even when empty, which fits toJson: it writes the member in all cases and
// leaves out just the time.
PostStateVerification PostStateVerification::fromJson(const json::Map& map) {
    const auto status = _enumMember<PostStateVerificationStatus>(map, "status");
    const auto checkedAt = _optionalTime(map, "checkedAt");
    return PostStateVerification(status, checkedAt, _object(map, "details"));
}

// The record -------------------------------------------------------------------------------------

TransactionLifecycleRecord::TransactionLifecycleRecord(Fields fields) : _f(std::move(fields)) {
    // Redacts again even when the arguments come from an intent that did so already. fromJson
    // recomputes the key from this stored summary, so redacting a redacted map must leave it
    // unchanged, or stored records would stop matching their keys.
    _f.argumentsSummary = _safeMap(_f.argumentsSummary);
    if (const auto broken = _firstBrokenInvariant(_f)) throw ArgumentError(*broken);
}

// The intent supplies the key and the already redacted arguments, so the record and its key
// describe the same operation. The evidence fields stay at their defaults until a transition
// brings them.
TransactionLifecycleRecord TransactionLifecycleRecord::preparing(UtcTime createdAt, const TransactionIntent& intent,
                                                                 bool requiresPostStateVerification) {
    return TransactionLifecycleRecord(Fields{
        .id = lifecycleRecordId(intent.key(), createdAt),
        .intentKey = intent.key(),
        .state = State::preparing,
        .pallet = intent.pallet(),
        .call = intent.call(),
        .argumentsSummary = intent.arguments(),
        .signer = intent.signer(),
        .createdAt = createdAt,
        .requiresPostStateVerification = requiresPostStateVerification,
    });
}

// Checks the move first, then merges the evidence into a copy, so this record is unchanged whether
// the call succeeds or throws. A legal move can still fail: submitting to submitted without a hash
// passes the table, then the constructor throws an ArgumentError.
TransactionLifecycleRecord TransactionLifecycleRecord::transitionTo(TransactionLifecycleState target,
                                                                    TransitionEvidence evidence) const {
    if (!transitionAllowed(_f.state, target)) throw LifecycleTransitionException(_f.state, target);
    Fields next = _f;
    next.state = target;
    // Absent evidence keeps what the record already holds, so a caller passes just what is new.
    // Evidence can replace a value but not clear it; an event list that is given but empty does
    // replace the earlier events.
    const auto keep = [](auto& field, auto& given) {
        if (given) field = std::move(*given);
    };
    keep(next.nonce, evidence.nonce);
    keep(next.genesisHash, evidence.genesisHash);
    keep(next.mortalityReferenceBlock, evidence.mortalityReferenceBlock);
    keep(next.mortalityPeriod, evidence.mortalityPeriod);
    keep(next.txHash, evidence.txHash);
    keep(next.submittedAt, evidence.submittedAt);
    keep(next.inclusionBlock, evidence.inclusionBlock);
    keep(next.finalityBlock, evidence.finalityBlock);
    keep(next.relevantEvents, evidence.relevantEvents);
    keep(next.postStateVerification, evidence.postStateVerification);
    // The module error follows the dispatch result: a new result replaces both, and one without a
    // module error clears an earlier one. Without a new result both stay as they are.
    if (evidence.dispatchResult) {
        // Must come before the move below, because moduleError() reads the result that the next
        // statement moves away.
        next.decodedModuleError =
            evidence.decodedModuleError ? std::move(evidence.decodedModuleError) : evidence.dispatchResult->moduleError();
        next.dispatchResult = std::move(evidence.dispatchResult);
    }
    return TransactionLifecycleRecord(std::move(next));
}

json::Map TransactionLifecycleRecord::toJson() const {
    // Written with schema 4 whatever schema the record was read from, so an older record takes the
    // current form when it is next stored.
    json::Map map{
        {"schemaVersion", 4},
        {"id", _f.id},
        {"intentKey", _f.intentKey},
        {"state", std::string(name(_f.state))},
        {"pallet", _f.pallet},
        {"call", _f.call},
        {"argumentsSummary", _f.argumentsSummary},
        {"signer", _f.signer},
        {"createdAt", isoUtcText(_f.createdAt)},
        {"requiresPostStateVerification", _f.requiresPostStateVerification},
    };
    // Absent evidence is left out. The nonce and the reference block are written as text and the
    // period as a number, matching _optionalDecimal and _optionalInteger in fromJson.
    if (_f.nonce) map.set("nonce", _f.nonce->str());
    if (_f.genesisHash) map.set("genesisHash", *_f.genesisHash);
    if (_f.mortalityReferenceBlock) map.set("mortalityReferenceBlock", _f.mortalityReferenceBlock->str());
    if (_f.mortalityPeriod) map.set("mortalityPeriod", static_cast<long long>(*_f.mortalityPeriod));
    if (_f.txHash) map.set("txHash", *_f.txHash);
    if (_f.submittedAt) map.set("submittedAt", isoUtcText(*_f.submittedAt));
    if (_f.inclusionBlock) map.set("inclusionBlock", _f.inclusionBlock->toJson());
    if (_f.finalityBlock) map.set("finalityBlock", _f.finalityBlock->toJson());
    if (_f.dispatchResult) map.set("dispatchResult", _f.dispatchResult->toJson());
    if (_f.decodedModuleError) map.set("decodedModuleError", _f.decodedModuleError->toJson());
    // The list is written even when empty, because fromJson requires the member.
    json::List events;
    events.reserve(_f.relevantEvents.size());
    for (const auto& event : _f.relevantEvents) events.emplace_back(event.toJson());
    map.set("relevantEvents", std::move(events));
    map.set("postStateVerification", _f.postStateVerification.toJson());
    return map;
}

TransactionLifecycleRecord TransactionLifecycleRecord::fromJson(const json::Map& map) {
    // 1. The record's own schema.
    const json::Value* schemaValue = map.find("schemaVersion");
    // Refuses a missing, non-integer or out-of-range version before any other member is read. A
    // record of version 5 fails here instead of being half understood.
    if (schemaValue == nullptr || !schemaValue->isInt() || schemaValue->asInt() < 1 || schemaValue->asInt() > 4) {
        throw FormatError("Unsupported transaction record schema.");
    }
    const int64_t schema = schemaValue->asInt();
    // 2. State.
    Fields f;
    f.state = _enumMember<State>(map, "state");
    // 3. Whether success needs a confirmed check: derived for schema 1, read for the others.
    if (schema == 1) {
        // The pallet and call are needed this early just for the derivation; the same two texts go
        // into the recomputed intent below.
        f.requiresPostStateVerification = _derivedPostStateRequirement(_text(map, "pallet"), _text(map, "call"));
    } else {
        const json::Value& required = _required(map, "requiresPostStateVerification");
        // A number or text in place of the boolean is refused, so the requirement cannot be
        // switched off by a loose conversion.
        if (!required.isBool()) _badMember("requiresPostStateVerification");
        f.requiresPostStateVerification = required.asBool();
    }
    // 4. The post-state check.
    f.postStateVerification = PostStateVerification::fromJson(_object(map, "postStateVerification"));
    // 5. The intent, recomputed: the stored key is never trusted.
    const TransactionIntent intent(_text(map, "pallet"), _text(map, "call"), _object(map, "argumentsSummary"),
                                   _text(map, "signer"));
    // Changing the stored pallet, call, arguments or signer alone gives different canonical text
    // and, short of a hash collision, a different key, so the record is refused.
    if (intent.key() != _text(map, "intentKey")) {
        throw FormatError("Persisted transaction intent key does not match its evidence.");
    }
    // Taken from the intent and not from the map, so the fields are the very values the key was
    // computed from.
    f.pallet = intent.pallet();
    f.call = intent.call();
    f.argumentsSummary = intent.arguments();
    f.signer = intent.signer();
    // 6. Schemas 1 and 2 held successes without the confirmed check they needed.
    if (schema <= 2 && f.state == State::succeeded && f.requiresPostStateVerification &&
        f.postStateVerification.status() != PostStateVerificationStatus::confirmed) {
        // Has to happen before the constructor, which refuses such a success. A schema 2 record
        // with notRun becomes unresolved and is kept; the same content under schema 3 is left as
        // succeeded and refused.
        f.state = State::unknownNeedsVerification;
    }
    // 7. Identity, time and the optional evidence.
    f.id = _text(map, "id");
    f.intentKey = intent.key();
    f.createdAt = _time(map, "createdAt");
    // Each optional reader gives nullopt for an absent or null member. Whether the state needs
    // that evidence is decided at the end by the constructor, once all fields are filled.
    f.nonce = _optionalDecimal(map, "nonce");
    f.mortalityReferenceBlock = _optionalDecimal(map, "mortalityReferenceBlock");
    f.genesisHash = _optionalText(map, "genesisHash");
    f.txHash = _optionalText(map, "txHash");
    f.mortalityPeriod = _optionalInteger(map, "mortalityPeriod");
    f.submittedAt = _optionalTime(map, "submittedAt");
    if (const auto* block = _optionalObject(map, "inclusionBlock")) f.inclusionBlock = BlockReference::fromJson(*block);
    if (const auto* block = _optionalObject(map, "finalityBlock")) f.finalityBlock = BlockReference::fromJson(*block);
    // The result is checked for agreement with its own errors here; its fit with the record's
    // state waits for the constructor.
    if (const auto* result = _optionalObject(map, "dispatchResult")) {
        f.dispatchResult = TransactionDispatchResult::fromJson(*result);
    }
    // Read as stored and not derived from the dispatch result, since a transition may have
    // supplied it separately.
    if (const auto* error = _optionalObject(map, "decodedModuleError")) {
        f.decodedModuleError = DecodedModuleError::fromJson(*error);
    }
    // 8. The events.
    for (const auto& item : _array(map, "relevantEvents")) {
        // One item that is not a map fails the whole record; events are not skipped, so a record
        // is read complete or not at all.
        if (!item.isMap()) _badMember("relevantEvents");
        f.relevantEvents.push_back(LifecycleRelevantEvent::fromJson(item.asMap()));
    }
    // 9. The invariants.
    return TransactionLifecycleRecord(std::move(f));
}

} // namespace zuvo::chain::phase6b
