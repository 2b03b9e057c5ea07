#pragma once

#include "chain/phase6b/transaction_lifecycle.h"
#include "platform/async/clock.h"

#include <QCoroTask>

#include <functional>

namespace zuvo::chain::phase6b {

/// The operation's check of the chain's state after finality: takes the finalized record.
using PostStateVerifier = std::function<QCoro::Task<PostStateVerification>(TransactionLifecycleRecord)>;

/// What a finalized successful dispatch means: succeeded only when the post-state check
/// confirmed it (or none is required), otherwise unknownNeedsVerification, never failed.
class TransactionFinalizationPolicy {
public:
    static constexpr std::string_view kNotResolvable = "Post-state resolution requires a finalized successful dispatch.";
    static constexpr std::string_view kCheckFailed = "Canonical post-state verification failed safely.";

    explicit TransactionFinalizationPolicy(platform::async::Clock& clock = platform::async::systemClock())
        : _clock(clock) {}

    /// The new record, not journalled. A record that is not finalized with a successful dispatch
    /// is a StateError and the verifier is not called; a verifier that fails gives an
    /// inconclusive check holding the reason and the error's safe text.
    QCoro::Task<TransactionLifecycleRecord> resolveSuccessfulDispatch(TransactionLifecycleRecord record,
                                                                      PostStateVerifier verifyPostState) const;

private:
    platform::async::Clock& _clock;
};

} // namespace zuvo::chain::phase6b
