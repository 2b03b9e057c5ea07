#include "chain/nelk/nelk_transaction_executor.h"

#include "chain/nelk/nelk_phrase_holder.h"
#include "chain/nelk/nelk_runtime_context_probe.h"
#include "chain/nelk/zuvo_extrinsic_signer.h"
#include "chain/phrase_key_pair.h"
#include "chain/phase6b/transaction_intent.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"

namespace zuvo::chain {

using platform::errors::StateError;

namespace {

/// The runner's authentication step: asks with `reason` and keeps what comes back in the holder.
QCoro::Task<bool> _authenticateStep(NelkAuthenticate authenticate, std::shared_ptr<NelkPhraseHolder> holder,
                                    std::string reason) {
    auto asked = authenticate(std::move(reason));
    holder->hold(co_await std::move(asked));
    co_return holder->holds();
}

QCoro::Task<ZuvoSigningContext> _probeStep(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           platform::settings::Settings settings) {
    const NelkRuntimeContextProbe probe(provider, settings);
    auto proving = probe.verify();
    co_return co_await std::move(proving);
}

/// The runner's signing step: signs once with the held phrase (the holder is empty from then
/// on), and gives the extrinsic only when its fresh fee is known and within the ceiling.
QCoro::Task<SignedZuvoExtrinsic> _signStep(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api,
                                           platform::settings::Settings settings,
                                           std::shared_ptr<NelkPhraseHolder> holder, NelkCallPlan::RuntimeCall call,
                                           std::string signerAddress, BigInt feeCeiling, ZuvoSigningContext context) {
    std::optional<std::string> phrase = holder->take();
    if (!phrase) throw StateError("Authentication did not provide signing material.");
    const ZuvoExtrinsicSigner signer(provider, api, settings);
    auto signing = signer.sign(std::move(call), std::move(context), std::move(signerAddress), std::move(*phrase));
    wipeText(*phrase);
    SignedZuvoExtrinsic signed_ = co_await std::move(signing);
    // Priced through a copy with a placeholder signature; the signed bytes stay here.
    std::optional<BigInt> fee;
    try {
        auto pricing = signer.estimateFee(signed_);
        fee = co_await std::move(pricing);
    } catch (...) {
        platform::crypto::wipe(signed_.bytes);
        throw;
    }
    if (!fee || *fee > feeCeiling) {
        platform::crypto::wipe(signed_.bytes);
        throw StateError("The fresh fee is unavailable or exceeds the approved ceiling.");
    }
    co_return signed_;
}

} // namespace

NelkTransactionExecutor::NelkTransactionExecutor(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                                 std::shared_ptr<generated::zuvo::Zuvo> api,
                                                 std::shared_ptr<phase6b::Phase6bTransactionJournal> journal,
                                                 const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _api(std::move(api)), _journal(std::move(journal)), _settings(settings) {}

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

QCoro::Task<phase6b::TransactionLifecycleRecord> NelkTransactionExecutor::submitReviewed(
    NelkAuthenticate authenticate, BigInt feeCeiling, OnUpdate onUpdate, NelkPreparedReview review,
    VerifyPostState verifyPostState) const {
    const auto provider = _provider;
    const auto api = _api;
    const auto journal = _journal;
    const platform::settings::Settings settings = _settings;

    // 1. The reviewed fee, before the journal is touched.
    if (review.fee > feeCeiling) throw StateError("The reviewed fee exceeds the approved ceiling.");

    // 2. A new runner, its guard restored from the journal.
    phase6b::Phase6bTransactionRunner runner(api, journal, provider, settings);
    auto hydrating = runner.hydrateDuplicateGuard();
    co_await std::move(hydrating);

    // 3. This call's phrase holder, wiped however the call ends.
    const auto holder = std::make_shared<NelkPhraseHolder>();
    struct ClearOnExit {
        std::shared_ptr<NelkPhraseHolder> holder;
        ~ClearOnExit() { holder->clear(); }
    } clearOnExit{holder};

    // 4. The intent.
    const NelkCallPlan& plan = review.plan;
    phase6b::TransactionIntent intent(plan.pallet, plan.callName, plan.argumentsSummary, review.signerAddress);

    // 5. The runner's three steps.
    phase6b::Phase6bTransactionRunner::Authenticate authenticateStep =
        [authenticate, holder, reason = "Authenticate to sign " + plan.pallet + "." + plan.callName] {
            return _authenticateStep(authenticate, holder, reason);
        };
    phase6b::Phase6bTransactionRunner::Probe probeStep = [provider, settings] { return _probeStep(provider, settings); };
    phase6b::Phase6bTransactionRunner::Sign signStep = [provider, api, settings, holder, call = plan.call,
                                                        signer = review.signerAddress,
                                                        feeCeiling](ZuvoSigningContext context) {
        return _signStep(provider, api, settings, holder, call, signer, feeCeiling, std::move(context));
    };
    auto submitting = runner.submit(std::move(intent), std::move(authenticateStep), std::move(probeStep),
                                    std::move(signStep), std::move(onUpdate), std::move(verifyPostState));
    // 6. The record, or the runner's error; the holder is cleared either way.
    phase6b::TransactionLifecycleRecord record = co_await std::move(submitting);
    co_return record;
}

} // namespace zuvo::chain
