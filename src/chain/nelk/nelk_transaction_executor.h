#pragma once

#include "chain/nelk/nelk_call_plan.h"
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
/// runner. Made for one operation.
class NelkTransactionExecutor {
public:
    NelkTransactionExecutor(std::shared_ptr<platform::rpc::RpcProvider> provider,
                            std::shared_ptr<generated::zuvo::Zuvo> api, const platform::settings::Settings& settings);

    /// Authenticates, proves the runtime context, signs the plan's call and prices it through
    /// the signer's fee query, which shows the node the extrinsic with a placeholder signature
    /// only; the signed bytes are wiped once priced and never leave this call. None when the
    /// user declines (then nothing is sent). The phrase is wiped after its one signing and on
    /// every way out. A missing fee is the StateError "The exact NELK fee could not be
    /// estimated."; probe and signer failures propagate with their own texts.
    QCoro::Task<std::optional<NelkPreparedReview>> prepareReview(NelkAuthenticate authenticate, NelkCallPlan plan,
                                                                 std::string signerAddress) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
