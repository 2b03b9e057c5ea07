#pragma once

#include "platform/store/store_lock.h"

#include <filesystem>
#include <optional>

namespace zuvo::app {

/// Takes the store's lock for this run of the wallet, before anything reads the store. When
/// another wallet holds it, a message box says so (as does a line on standard error), and the
/// program is asked to end once the box is closed; a lock that cannot be taken at all is shown
/// as a failed start-up. Either way nothing of the store is read or written.
std::optional<platform::store::StoreLock> lockStoreForThisRun(const std::filesystem::path& storeFile);

} // namespace zuvo::app
