#pragma once

#include "chain/nelk/zuvo_signing_context.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <memory>
#include <string>

namespace zuvo::chain {

/// The runtime compatibility check plus three facts at its finalized head: the node is not
/// syncing, the deployed runtime code is the approved code, and the AiPredictions storage
/// version is 3. Made for each use.
class NelkRuntimeContextProbe {
public:
    NelkRuntimeContextProbe(std::shared_ptr<platform::rpc::RpcProvider> provider,
                            const platform::settings::Settings& settings);

    /// Fails with the guard's failure, or with a StateError naming the fact that does not hold;
    /// transport failures and malformed hex pass through unchanged.
    QCoro::Task<ZuvoSigningContext> verify() const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
