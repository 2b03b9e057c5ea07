#pragma once

#include "chain/nelk/zuvo_extrinsic_signer.h"
#include "chain/nelk/zuvo_signing_context.h"
#include "chain/phase6b/transaction_intent.h"
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/transaction_finalization_policy.h"
#include "chain/phase6b/transaction_lifecycle.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::chain::phase6b {

/// "A transaction for this intent is already active or needs verification."
class DuplicateSubmissionException : public platform::errors::Error {
public:
    DuplicateSubmissionException();
};

/// The latest record the runner knows of each intent. An intent whose record is unresolved
/// cannot be registered again.
class DuplicateSubmissionGuard {
public:
    /// Files the first record of a submission; a DuplicateSubmissionException when the guard
    /// holds an unresolved record of that intent.
    void register_(const TransactionLifecycleRecord& record);
    /// Files a later record of the same submission; a DuplicateSubmissionException when the
    /// guard holds a record of the intent with another id.
    void update(const TransactionLifecycleRecord& record);
    /// Files the unresolved journal records, one per intent; state errors for two unresolved
    /// records of one intent, or for one that conflicts with an unresolved record already held.
    void restore(const std::vector<TransactionLifecycleRecord>& records);

    const TransactionLifecycleRecord* find(const std::string& intentKey) const;

private:
    std::map<std::string, TransactionLifecycleRecord> _records;
};

/// What the runner reads from one block: whether the extrinsic is in it, the block, and the
/// extrinsic's events and dispatch outcome.
struct _ExtrinsicEvidence {
    bool found = false;
    BlockReference block{BigInt(0), std::string()};
    std::vector<LifecycleRelevantEvent> events;
    TransactionDispatchResult dispatchResult = TransactionDispatchResult::unknown();
};

/// An RPC integer: the value's text form, hex after "0x", decimal otherwise, of any size;
/// anything else, or a negative value, is the state error "Invalid RPC integer.".
BigInt _rpcInteger(const platform::json::Value* value);

/// Fails with the state error "This production participant build cannot submit <call>." for
/// AiPredictions calls other than the three participant calls; every other pallet passes.
void requirePhase6bCallEnabledForBuild(const TransactionIntent& intent);

/// Carries one reviewed operation from the user's final confirmation to a proven outcome:
/// authenticate, probe, sign, submit and watch, prove inclusion and finality from the blocks,
/// decode the dispatch, check the post-state. Every change of the operation's record is
/// journalled before anything else happens with it. One submission runs at a time in the whole
/// process, and an intent whose last journalled record is unresolved is never submitted again.
class Phase6bTransactionRunner {
public:
    using Authenticate = std::function<QCoro::Task<bool>()>;
    using Probe = std::function<QCoro::Task<ZuvoSigningContext>()>;
    using Sign = std::function<QCoro::Task<SignedZuvoExtrinsic>(ZuvoSigningContext)>;
    using OnUpdate = std::function<void(const TransactionLifecycleRecord&)>;
    using VerifyPostState = PostStateVerifier;

    Phase6bTransactionRunner(std::shared_ptr<generated::zuvo::Zuvo> api,
                             std::shared_ptr<Phase6bTransactionJournal> journal,
                             std::shared_ptr<platform::rpc::RpcProvider> provider,
                             const platform::settings::Settings& settings);

    /// Loads the journal and restores the guard from it. The first call of the process first
    /// ends as failed every record a crash left in awaitingAuthentication or signing (nothing
    /// can have been submitted from there) and writes that back; only a process that holds the
    /// store for itself does so, since in another process such a record may be live.
    QCoro::Task<> hydrateDuplicateGuard();

    /// Runs the submission to its final record; errors as documented for each step.
    QCoro::Task<TransactionLifecycleRecord> submit(TransactionIntent intent, Authenticate authenticate, Probe probe,
                                                   Sign sign, OnUpdate onUpdate, VerifyPostState verifyPostState);

    const DuplicateSubmissionGuard& guard() const noexcept { return *_guard; }

    /// Intent keys of the submissions now running in this process (at most one).
    static std::vector<std::string> activeIntents();
    /// Makes the next hydrateDuplicateGuard behave as the first of the process again, as a
    /// restarted wallet would; for tests that play a restart inside one process.
    static void forgetCrashLeftoverPass();

private:
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    std::shared_ptr<Phase6bTransactionJournal> _journal;
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    platform::settings::Settings _settings;
    std::shared_ptr<DuplicateSubmissionGuard> _guard;
};

} // namespace zuvo::chain::phase6b
