#include "chain/nelk/nelk_transaction_executor.h"

#include "chain/nelk/nelk_phrase_holder.h"
#include "chain/nelk/nelk_runtime_context_probe.h"
#include "chain/nelk/zuvo_extrinsic_signer.h"
#include "chain/phrase_key_pair.h"
#include "platform/errors/errors.h"

namespace zuvo::chain {

using platform::errors::StateError;

NelkTransactionExecutor::NelkTransactionExecutor(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                                 std::shared_ptr<generated::zuvo::Zuvo> api,
                                                 const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _api(std::move(api)), _settings(settings) {}

QCoro::Task<std::optional<NelkPreparedReview>> NelkTransactionExecutor::prepareReview(
    NelkAuthenticate authenticate, NelkCallPlan plan, std::string signerAddress) const {
    const auto provider = _provider;
    const auto api = _api;
    const platform::settings::Settings settings = _settings;
    NelkPhraseHolder holder;

    // 1. Authentication; a refusal ends here, before any traffic.
    auto asked = authenticate("Authenticate to estimate the " + plan.pallet + "." + plan.callName + " fee");
    holder.hold(co_await std::move(asked));
    if (!holder.holds()) co_return std::nullopt;

    // 2. The runtime context.
    const NelkRuntimeContextProbe probe(provider, settings);
    auto proving = probe.verify();
    const ZuvoSigningContext context = co_await std::move(proving);

    // 3. One signing with the held phrase, which is wiped as it is handed over.
    const ZuvoExtrinsicSigner signer(provider, api, settings);
    std::optional<std::string> phrase = holder.take();
    auto signing = signer.sign(plan.call, context, signerAddress, std::move(*phrase));
    wipeText(*phrase);
    SignedZuvoExtrinsic signed_ = co_await std::move(signing);

    // 4. The fee, asked with a placeholder signature; the signed bytes go with the query and
    //    are wiped there.
    auto pricing = signer.estimateFee(std::move(signed_));
    const std::optional<BigInt> fee = co_await std::move(pricing);
    if (!fee) throw StateError("The exact NELK fee could not be estimated.");

    // 5.
    NelkPreparedReview review{plan, signerAddress, *fee, plan.callHex()};
    co_return review;
}

} // namespace zuvo::chain
