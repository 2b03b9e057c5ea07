#pragma once

#include "chain/nelk/nelk_call_plan.h"
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/transaction_runner.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zuvo::chain {

/// Asks the user to authenticate for `reason`; gives the signing account's recovery phrase, or
/// none when the user declined.
using NelkAuthenticate = std::function<QCoro::Task<std::optional<std::string>>(std::string reason)>;

/// Prices a reviewed operation for its review and later submits it, signed once, through a
/// runner that writes to `journal`. Made for one operation, with a journal object of its own.
class NelkTransactionExecutor {
public:
    using OnUpdate = phase6b::Phase6bTransactionRunner::OnUpdate;
    using VerifyPostState = phase6b::Phase6bTransactionRunner::VerifyPostState;

    NelkTransactionExecutor(std::shared_ptr<platform::rpc::RpcProvider> provider,
                            std::shared_ptr<generated::zuvo::Zuvo> api,
                            std::shared_ptr<phase6b::Phase6bTransactionJournal> journal,
                            const platform::settings::Settings& settings);

    /// Authenticates, proves the runtime context, signs the plan's call and prices it through
    /// the signer's fee query, which shows the node the extrinsic with a placeholder signature
    /// only; the signed bytes are wiped once priced and never leave this call. None when the
    /// user declines (then nothing is sent). The phrase is wiped after its one signing and on
    /// every way out. A missing fee is the StateError "The exact NELK fee could not be
    /// estimated."; probe and signer failures propagate with their own texts.
    QCoro::Task<std::optional<NelkPreparedReview>> prepareReview(NelkAuthenticate authenticate, NelkCallPlan plan,
                                                                 std::string signerAddress) const;

    /// Submits the reviewed plan once through a new runner. A reviewed fee above `feeCeiling`
    /// is the StateError "The reviewed fee exceeds the approved ceiling." before the journal is
    /// read. Then, journalled step by step: a second authentication ("Authenticate to sign
    /// <pallet>.<call>"), a fresh runtime proof, and one fresh signing whose fee must be known
    /// and within the ceiling ("The fresh fee is unavailable or exceeds the approved ceiling.");
    /// submission, watching and `verifyPostState`. The phrase is held from the authentication
    /// step to its one signing only, and wiped on every way out. Gives the final record;
    /// duplicate, journal and step failures propagate as the runner gives them.
    QCoro::Task<phase6b::TransactionLifecycleRecord> submitReviewed(NelkAuthenticate authenticate,
                                                                    platform::json::BigInt feeCeiling,
                                                                    OnUpdate onUpdate, NelkPreparedReview review,
                                                                    VerifyPostState verifyPostState) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    std::shared_ptr<phase6b::Phase6bTransactionJournal> _journal;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
