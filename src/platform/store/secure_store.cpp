/*
 * Gives stores a default batch read built on their own single read.
 */
#include "platform/store/secure_store.h"

namespace zuvo::platform::store {

QCoro::Task<std::vector<std::optional<std::string>>> SecureStore::readMany(std::vector<std::string> keys) {
    std::vector<std::optional<std::string>> values;
    values.reserve(keys.size());
    for (auto& key : keys) {
        auto reading = read(std::move(key));
        // Finished before the next read starts; one that throws ends the batch.
        values.push_back(co_await std::move(reading));
    }
    co_return values;
}

} // namespace zuvo::platform::store
