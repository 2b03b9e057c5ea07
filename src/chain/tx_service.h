#pragma once

#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace zuvo::chain {

using BigInt = platform::json::BigInt;

/// Signs and submits a balance transfer (Balances.transfer_allow_death to an Id address) from
/// the account of a recovery phrase, and prices the same transfer; both on the best-block road.
/// Made for each call. The phrase lives only inside the call: it is never logged, stored or
/// put into an error text.
class TxService {
public:
    TxService(std::shared_ptr<platform::rpc::RpcProvider> provider, std::shared_ptr<generated::zuvo::Zuvo> api,
              const platform::settings::Settings& settings);

    /// The runtime check, then the signed transfer of `amount` base units to `recipient` (SS58,
    /// any prefix), submitted once; gives the node's extrinsic hash as "0x" + lower-case hex.
    /// Every failure is thrown; a refused extrinsic is a GeneralError with the node's text.
    QCoro::Task<std::string> sendTransfer(BigInt amount, std::string mnemonic, std::string recipient) const;

    /// The node's partial fee of the same transfer. The node is asked to price the transfer
    /// with a placeholder signature of the right length and is never given a valid signed
    /// extrinsic; nothing is signed. A failure of the runtime check is thrown; every later
    /// failure (also a negative fee) gives none after two "FEE: " lines.
    QCoro::Task<std::optional<BigInt>> estimateFee(BigInt amount, std::string mnemonic, std::string recipient) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
