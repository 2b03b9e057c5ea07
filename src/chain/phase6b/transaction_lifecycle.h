#pragma once

#include "chain/phase6b/transaction_intent.h"
#include "chain/phase6b/utc_time.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The journalled state of one reviewed operation: an immutable record that moves only by the
/// transition table, checks its invariants whenever it is built, and has one JSON form (schema 4;
/// schemas 1 to 4 are read).
namespace zuvo::chain::phase6b {

namespace json = platform::json;
using BigInt = platform::json::BigInt;

enum class TransactionLifecycleState {
    preparing,
    awaitingAuthentication,
    signing,
    submitting,
    submitted,
    inBlock,
    finalized,
    succeeded,
    failed,
    unknownNeedsVerification,
};

enum class DispatchResultStatus { success, failure, unknown };

enum class PostStateVerificationStatus { notRun, confirmed, contradicted, inconclusive };

/// The JSON name of a value ("inBlock", "failure", "notRun").
std::string_view name(TransactionLifecycleState state);
std::string_view name(DispatchResultStatus status);
std::string_view name(PostStateVerificationStatus status);

/// The value of that exact (case-sensitive) name; otherwise the FormatError
/// "Unknown enum value: " + text.
template <class E>
E enumByName(std::string_view text);

/// Whether a record in this state still guards its intent: every state but succeeded and failed.
bool isUnresolved(TransactionLifecycleState state);

/// Whether the transition table allows `from` -> `to`.
bool transitionAllowed(TransactionLifecycleState from, TransactionLifecycleState to);

/// A record's id: the intent key, ":" and the creation time in microseconds since the Unix epoch.
std::string lifecycleRecordId(std::string_view intentKey, UtcTime createdAt);

/// "Illegal transaction lifecycle transition: <from> -> <to>."
class LifecycleTransitionException : public platform::errors::Error {
public:
    LifecycleTransitionException(TransactionLifecycleState from, TransactionLifecycleState to);

    TransactionLifecycleState from() const noexcept { return _from; }
    TransactionLifecycleState to() const noexcept { return _to; }

private:
    TransactionLifecycleState _from;
    TransactionLifecycleState _to;
};

/// A block as the node named it: its number and its hash text exactly as given.
class BlockReference {
public:
    BlockReference(BigInt number, std::string hash) : _number(std::move(number)), _hash(std::move(hash)) {}

    const BigInt& number() const noexcept { return _number; }
    const std::string& hash() const noexcept { return _hash; }

    platform::json::Map toJson() const;
    static BlockReference fromJson(const platform::json::Map& map);

    bool operator==(const BlockReference&) const = default;

private:
    BigInt _number;
    std::string _hash;
};

/// A module error with the names the wallet could give it.
class DecodedModuleError {
public:
    DecodedModuleError(std::string pallet, std::string error, std::optional<int64_t> palletIndex,
                       std::vector<int64_t> errorBytes, std::vector<std::string> docs = {})
        : _pallet(std::move(pallet)), _error(std::move(error)), _palletIndex(palletIndex),
          _errorBytes(std::move(errorBytes)), _docs(std::move(docs)) {}

    const std::string& pallet() const noexcept { return _pallet; }
    const std::string& error() const noexcept { return _error; }
    const std::optional<int64_t>& palletIndex() const noexcept { return _palletIndex; }
    const std::vector<int64_t>& errorBytes() const noexcept { return _errorBytes; }
    const std::vector<std::string>& docs() const noexcept { return _docs; }

    platform::json::Map toJson() const;
    static DecodedModuleError fromJson(const platform::json::Map& map);

    bool operator==(const DecodedModuleError&) const = default;

private:
    std::string _pallet;
    std::string _error;
    std::optional<int64_t> _palletIndex;
    std::vector<int64_t> _errorBytes;
    std::vector<std::string> _docs;
};

/// The runtime's dispatch error: "Module" with its module error, another variant's name, or
/// "UnknownDispatchError".
class RuntimeDispatchError {
public:
    explicit RuntimeDispatchError(std::string kind, std::optional<DecodedModuleError> moduleError = std::nullopt,
                                  std::optional<std::string> safeDetails = std::nullopt)
        : _kind(std::move(kind)), _moduleError(std::move(moduleError)), _safeDetails(std::move(safeDetails)) {}

    /// The error of a shape the wallet does not recognise.
    static RuntimeDispatchError unrecognized();

    const std::string& kind() const noexcept { return _kind; }
    const std::optional<DecodedModuleError>& moduleError() const noexcept { return _moduleError; }
    const std::optional<std::string>& safeDetails() const noexcept { return _safeDetails; }

    platform::json::Map toJson() const;
    static RuntimeDispatchError fromJson(const platform::json::Map& map);

    bool operator==(const RuntimeDispatchError&) const = default;

private:
    std::string _kind;
    std::optional<DecodedModuleError> _moduleError;
    std::optional<std::string> _safeDetails;
};

/// The outcome of a Sudo call's inner dispatch. Building one that its JSON form would refuse
/// (a failure without an error, an error without a failure) is an ArgumentError.
class SudoDispatchResult {
public:
    explicit SudoDispatchResult(DispatchResultStatus status, std::optional<RuntimeDispatchError> error = std::nullopt);

    DispatchResultStatus status() const noexcept { return _status; }
    const std::optional<RuntimeDispatchError>& error() const noexcept { return _error; }

    platform::json::Map toJson() const;
    static SudoDispatchResult fromJson(const platform::json::Map& map);

    bool operator==(const SudoDispatchResult&) const = default;

private:
    DispatchResultStatus _status;
    std::optional<RuntimeDispatchError> _error;
};

/// The outcome of the extrinsic's dispatch. Building one that its JSON form would refuse is an
/// ArgumentError with the refusal's text: a success carries no failure or unknown evidence, an
/// unknown carries none at all, and a failure carries exactly one of a system error and a failed
/// sudo result.
class TransactionDispatchResult {
public:
    explicit TransactionDispatchResult(DispatchResultStatus status,
                                       std::optional<RuntimeDispatchError> systemError = std::nullopt,
                                       std::optional<SudoDispatchResult> sudoResult = std::nullopt);

    static TransactionDispatchResult success() { return TransactionDispatchResult(DispatchResultStatus::success); }
    static TransactionDispatchResult unknown() { return TransactionDispatchResult(DispatchResultStatus::unknown); }

    DispatchResultStatus status() const noexcept { return _status; }
    const std::optional<RuntimeDispatchError>& systemError() const noexcept { return _systemError; }
    const std::optional<SudoDispatchResult>& sudoResult() const noexcept { return _sudoResult; }

    /// The module error the result names: its system error's, else its sudo error's.
    std::optional<DecodedModuleError> moduleError() const;

    platform::json::Map toJson() const;
    static TransactionDispatchResult fromJson(const platform::json::Map& map);

    bool operator==(const TransactionDispatchResult&) const = default;

private:
    DispatchResultStatus _status;
    std::optional<RuntimeDispatchError> _systemError;
    std::optional<SudoDispatchResult> _sudoResult;
};

/// One event of the extrinsic: runtime pallet name, event name and the redacted fields.
class LifecycleRelevantEvent {
public:
    LifecycleRelevantEvent(std::string pallet, std::string event, const platform::json::Map& fields);

    const std::string& pallet() const noexcept { return _pallet; }
    const std::string& event() const noexcept { return _event; }
    const platform::json::Map& fields() const noexcept { return _fields; }

    platform::json::Map toJson() const;
    static LifecycleRelevantEvent fromJson(const platform::json::Map& map);

    bool operator==(const LifecycleRelevantEvent&) const = default;

private:
    std::string _pallet;
    std::string _event;
    platform::json::Map _fields;
};

/// The outcome of reading the chain's state after an operation, with redacted details.
class PostStateVerification {
public:
    PostStateVerification(PostStateVerificationStatus status, std::optional<UtcTime> checkedAt,
                          const platform::json::Map& details);

    /// What a record carries until a check has run: notRun, no time, no details.
    static PostStateVerification notRun() { return PostStateVerification(PostStateVerificationStatus::notRun, {}, {}); }

    PostStateVerificationStatus status() const noexcept { return _status; }
    const std::optional<UtcTime>& checkedAt() const noexcept { return _checkedAt; }
    const platform::json::Map& details() const noexcept { return _details; }

    platform::json::Map toJson() const;
    static PostStateVerification fromJson(const platform::json::Map& map);

    bool operator==(const PostStateVerification&) const = default;

private:
    PostStateVerificationStatus _status;
    std::optional<UtcTime> _checkedAt;
    platform::json::Map _details;
};

/// The evidence a transition may bring; a member left empty keeps the record's current value.
struct TransitionEvidence {
    std::optional<BigInt> nonce{};
    std::optional<std::string> genesisHash{};
    std::optional<BigInt> mortalityReferenceBlock{};
    std::optional<int64_t> mortalityPeriod{};
    std::optional<std::string> txHash{};
    std::optional<UtcTime> submittedAt{};
    std::optional<BlockReference> inclusionBlock{};
    std::optional<BlockReference> finalityBlock{};
    std::optional<TransactionDispatchResult> dispatchResult{};
    std::optional<DecodedModuleError> decodedModuleError{};
    std::optional<std::vector<LifecycleRelevantEvent>> relevantEvents{};
    std::optional<PostStateVerification> postStateVerification{};
};

class TransactionLifecycleRecord {
public:
    /// Every field by name; the constructor redacts the arguments and checks the invariants.
    struct Fields {
        std::string id{};
        std::string intentKey{};
        TransactionLifecycleState state = TransactionLifecycleState::preparing;
        std::string pallet{};
        std::string call{};
        platform::json::Map argumentsSummary{};
        std::string signer{};
        UtcTime createdAt{};
        bool requiresPostStateVerification = true;
        std::optional<BigInt> nonce{};
        std::optional<std::string> genesisHash{};
        std::optional<BigInt> mortalityReferenceBlock{};
        std::optional<int64_t> mortalityPeriod{};
        std::optional<std::string> txHash{};
        std::optional<UtcTime> submittedAt{};
        std::optional<BlockReference> inclusionBlock{};
        std::optional<BlockReference> finalityBlock{};
        std::optional<TransactionDispatchResult> dispatchResult{};
        std::optional<DecodedModuleError> decodedModuleError{};
        std::vector<LifecycleRelevantEvent> relevantEvents{};
        PostStateVerification postStateVerification = PostStateVerification::notRun();

        bool operator==(const Fields&) const = default;
    };

    /// Fails with an ArgumentError carrying the text of the first invariant that does not hold.
    explicit TransactionLifecycleRecord(Fields fields);

    /// The first record of an operation: state preparing, id = intent key + ":" + creation time
    /// in microseconds since the Unix epoch.
    static TransactionLifecycleRecord preparing(UtcTime createdAt, const TransactionIntent& intent,
                                                bool requiresPostStateVerification);

    /// A new record in `target`: a LifecycleTransitionException outside the transition table, an
    /// ArgumentError when the new record breaks an invariant. Given evidence replaces the current
    /// value; a given dispatch result brings its module error with it unless one is given too.
    TransactionLifecycleRecord transitionTo(TransactionLifecycleState target, TransitionEvidence evidence = {}) const;

    /// True while the record is unresolved.
    bool protectsAgainstDuplicate() const noexcept { return isUnresolved(_f.state); }

    const Fields& fields() const noexcept { return _f; }
    const std::string& id() const noexcept { return _f.id; }
    const std::string& intentKey() const noexcept { return _f.intentKey; }
    TransactionLifecycleState state() const noexcept { return _f.state; }
    const std::string& pallet() const noexcept { return _f.pallet; }
    const std::string& call() const noexcept { return _f.call; }
    const platform::json::Map& argumentsSummary() const noexcept { return _f.argumentsSummary; }
    const std::string& signer() const noexcept { return _f.signer; }
    UtcTime createdAt() const noexcept { return _f.createdAt; }
    bool requiresPostStateVerification() const noexcept { return _f.requiresPostStateVerification; }
    const std::optional<BigInt>& nonce() const noexcept { return _f.nonce; }
    const std::optional<std::string>& genesisHash() const noexcept { return _f.genesisHash; }
    const std::optional<BigInt>& mortalityReferenceBlock() const noexcept { return _f.mortalityReferenceBlock; }
    const std::optional<int64_t>& mortalityPeriod() const noexcept { return _f.mortalityPeriod; }
    const std::optional<std::string>& txHash() const noexcept { return _f.txHash; }
    const std::optional<UtcTime>& submittedAt() const noexcept { return _f.submittedAt; }
    const std::optional<BlockReference>& inclusionBlock() const noexcept { return _f.inclusionBlock; }
    const std::optional<BlockReference>& finalityBlock() const noexcept { return _f.finalityBlock; }
    const std::optional<TransactionDispatchResult>& dispatchResult() const noexcept { return _f.dispatchResult; }
    const std::optional<DecodedModuleError>& decodedModuleError() const noexcept { return _f.decodedModuleError; }
    const std::vector<LifecycleRelevantEvent>& relevantEvents() const noexcept { return _f.relevantEvents; }
    const PostStateVerification& postStateVerification() const noexcept { return _f.postStateVerification; }

    /// The JSON object of schema 4, members in their fixed order, optional ones only when present.
    platform::json::Map toJson() const;
    /// Reads schemas 1 to 4 (with the migrations of 1 and 2), recomputes the intent key and
    /// refuses a record that does not match it; refusals are FormatErrors, broken invariants
    /// ArgumentErrors.
    static TransactionLifecycleRecord fromJson(const platform::json::Map& map);

    bool operator==(const TransactionLifecycleRecord&) const = default;

private:
    Fields _f;
};

} // namespace zuvo::chain::phase6b
