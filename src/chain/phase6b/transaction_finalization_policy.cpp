/*
 * Awaits the caller's post-state check for a finalized, successful dispatch and turns its outcome
 * into the record's next state. The check's result, or an inconclusive one built from its
 * exception, travels as evidence into transitionTo, which builds the record returned.
 */
#include "chain/phase6b/transaction_finalization_policy.h"

#include "chain/phase6b/redaction.h"
#include "platform/errors/errors.h"

namespace zuvo::chain::phase6b {

QCoro::Task<TransactionLifecycleRecord> TransactionFinalizationPolicy::resolveSuccessfulDispatch(
    TransactionLifecycleRecord record, PostStateVerifier verifyPostState) const {
    // Taken before the first suspension, so the code after the co_await reads the clock without
    // going through the policy object.
    platform::async::Clock& clock = _clock;
    if (record.state() != TransactionLifecycleState::finalized || !record.dispatchResult() ||
        record.dispatchResult()->status() != DispatchResultStatus::success) {
        throw platform::errors::StateError(std::string(kNotResolvable));
    }
    std::optional<PostStateVerification> verification;
    std::exception_ptr checkError;
    try {
        auto checking = verifyPostState(record);
        verification = co_await std::move(checking);
    } catch (...) {
        checkError = std::current_exception();
    }
    if (checkError) {
        verification = PostStateVerification(
            PostStateVerificationStatus::inconclusive, toUtcTime(clock.utcNow()),
            json::Map{{"reason", std::string(kCheckFailed)}, {"error", _safeErrorText(checkError)}});
    }
    // The verification holds a value on both paths by now. A contradicted check gives
    // unknownNeedsVerification when a check is required, succeeded when none is.
    const auto target = !record.requiresPostStateVerification() ||
                                verification->status() == PostStateVerificationStatus::confirmed
                            ? TransactionLifecycleState::succeeded
                            : TransactionLifecycleState::unknownNeedsVerification;
    co_return record.transitionTo(target, {.postStateVerification = std::move(verification)});
}

} // namespace zuvo::chain::phase6b
