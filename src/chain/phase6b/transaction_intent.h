#pragma once

#include "platform/json/json.h"

#include <string>

namespace zuvo::chain::phase6b {

/// One operation as the duplicate protection knows it: pallet, call, redacted arguments and
/// signer, with a key that names the same operation across attempts and restarts.
class TransactionIntent {
public:
    /// The arguments are stored redacted; the key is "zuvo-intent-v1:" and 16 lower-case hex
    /// digits of the FNV-1a 64-bit hash of the canonical text.
    TransactionIntent(std::string pallet, std::string call, const platform::json::Map& arguments, std::string signer);

    const std::string& pallet() const noexcept { return _pallet; }
    const std::string& call() const noexcept { return _call; }
    const platform::json::Map& arguments() const noexcept { return _arguments; }
    const std::string& signer() const noexcept { return _signer; }
    const std::string& key() const noexcept { return _key; }

    /// The canonical JSON text of {"pallet", "call", "arguments", "signer"} that the key hashes.
    std::string canonicalText() const;

    bool operator==(const TransactionIntent&) const = default;

private:
    std::string _pallet;
    std::string _call;
    platform::json::Map _arguments;
    std::string _signer;
    std::string _key;
};

} // namespace zuvo::chain::phase6b
