#pragma once

#include "platform/store/secure_store.h"

#include <QCoroTask>

#include <optional>
#include <string>

namespace zuvo::core {

/// The recovery phrase that an older installation sealed in "mnemonic_blob" / "mnemonic_nonce"
/// under the PIN key, when it belongs to the account with `address`. Runs only with a typed PIN
/// (none or empty gives none without reading the store). Never fails: every failure is a debug
/// line and none. The legacy records are only read.
QCoro::Task<std::optional<std::string>> _tryLoadLegacyMnemonicForAccount(platform::store::SecureStore& store,
                                                                          std::string address,
                                                                          std::optional<std::string> pin);

} // namespace zuvo::core
