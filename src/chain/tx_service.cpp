#include "chain/tx_service.h"

#include "chain/best_block_signing_road.h"
#include "chain/fee_query.h"
#include "chain/phrase_key_pair.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/ss58.h"

#include <QDebug>
#include <QScopeGuard>

namespace zuvo::chain {

namespace hex = platform::hex;
namespace keys = platform::keys;
using MultiAddress = generated::types::sp_runtime::multiaddress::multi_address::MultiAddress;
using MultiAddressId = generated::types::sp_runtime::multiaddress::multi_address::Id;

namespace {

void _debug(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

/// The transfer call of `amount` to the account id of `recipient`; a text that is not SS58 fails.
std::vector<uint8_t> _transferCall(const generated::zuvo::Zuvo& api, const std::string& recipient, const BigInt& amount) {
    const auto dest = keys::ss58::decode(recipient).publicKey;
    const MultiAddress address = MultiAddressId{dest};
    return api.tx.balances.transferAllowDeath(address, amount).encode();
}

} // namespace

TxService::TxService(std::shared_ptr<platform::rpc::RpcProvider> provider, std::shared_ptr<generated::zuvo::Zuvo> api,
                     const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _api(std::move(api)), _settings(settings) {}

QCoro::Task<std::string> TxService::sendTransfer(BigInt amount, std::string mnemonic, std::string recipient) const {
    // The phrase's copy is wiped however the call ends, a failure before the key pair included.
    const auto wipe = qScopeGuard([&] { wipeText(mnemonic); });
    const BestBlockSigningRoad road(_provider, _api, _settings);
    const auto api = _api;

    // 1. The runtime check, before the phrase is touched.
    co_await road.verifyRuntime();

    // 2. The key pair.
    const keys::AccountKeyPair keyPair = keyPairOfPhrase(mnemonic);
    const std::string signer = keyPair.address();

    // 3. What is about to be signed.
    _debug("TxService.sendTransfer -> signer: " + signer);
    _debug("TxService.sendTransfer -> dest:   " + recipient);
    _debug("TxService.sendTransfer -> amount: " + amount.str());

    // 4-7. Runtime version, anchor, genesis hash and nonce at the best block.
    const BestBlockAnchor anchor = co_await road.readAnchor(signer);

    // 8-9. The destination and the call.
    std::vector<uint8_t> call = _transferCall(*api, recipient, amount);

    // 10. Signed at the parent of the best block.
    const std::vector<uint8_t> extrinsic = road.payload(anchor, std::move(call)).sign(keyPair);

    // 11-12. Submitted once.
    co_return co_await road.submit(extrinsic);
}

QCoro::Task<std::optional<BigInt>> TxService::estimateFee(BigInt amount, std::string mnemonic,
                                                          std::string recipient) const {
    const auto wipe = qScopeGuard([&] { wipeText(mnemonic); });
    const BestBlockSigningRoad road(_provider, _api, _settings);
    const auto api = _api;
    const auto provider = _provider;

    // 1. The runtime check; its failure is the caller's to show.
    co_await road.verifyRuntime();

    try {
        // 2. The same transfer as sendTransfer would sign, on the same anchor and nonce.
        const keys::AccountKeyPair keyPair = keyPairOfPhrase(mnemonic);
        const std::string signer = keyPair.address();
        _debug("FEE: estimating for signer: " + signer);
        _debug("FEE: dest: " + recipient + ", amount: " + amount.str());
        const BestBlockAnchor anchor = co_await road.readAnchor(signer);
        std::vector<uint8_t> call = _transferCall(*api, recipient, amount);

        // The node prices the extrinsic it is shown; it gets the placeholder signature, so it
        // holds nothing it could submit.
        const std::vector<uint8_t> priced =
            road.payload(anchor, std::move(call)).signedExtrinsic(keyPair.publicKey(), placeholderSignature());

        // 3-5. The node's partial fee.
        platform::json::List params{hex::encode(priced)};
        const auto reply = co_await provider->request("payment_queryInfo", std::move(params));
        _debug("FEE: payment_queryInfo result = " + jsonTextForm(reply.result));
        if (reply.hasError()) co_return std::nullopt;
        const auto feeText = partialFeeText(reply.result);
        if (!feeText) co_return std::nullopt;
        const auto fee = parseFee(*feeText);
        if (!fee) throw platform::errors::FormatError("The fee is not an integer: " + *feeText);
        co_return fee;
    } catch (const std::exception& e) {
        // 6. Any later failure: no estimate.
        _debug("FEE: estimateFee error: " + platform::errors::errorText(e));
        _debug("FEE: stack: not recorded");
        co_return std::nullopt;
    }
}

} // namespace zuvo::chain
