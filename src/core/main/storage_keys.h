#pragma once

#include <string>
#include <string_view>

/// Names of the secure-store records the wallet core reads and writes.
namespace zuvo::core::StorageKeys {

inline constexpr const char* pinSalt = "pin_salt";
inline constexpr const char* pinVerifier = "pin_verifier";
inline constexpr const char* accountsList = "accounts_list";
inline constexpr const char* activeAccountId = "active_account_id";
inline constexpr const char* hasSeenSplash = "has_seen_splash";
/// Left by older installations; only ever read.
inline constexpr const char* legacyMnemonicBlob = "mnemonic_blob";
inline constexpr const char* legacyMnemonicNonce = "mnemonic_nonce";

/// "acc_mnemonic_" followed by the account id.
inline std::string accountMnemonicKey(std::string_view id) {
    return "acc_mnemonic_" + std::string(id);
}

} // namespace zuvo::core::StorageKeys
