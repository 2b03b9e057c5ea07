#pragma once

#include <cstdint>
#include <string>

namespace zuvo::chain {

/// Storage key of the runtime code (the text ":code"), as sent.
inline constexpr const char* kRuntimeCodeKey = "0x3a636f6465";
/// Storage key of the AiPredictions pallet's storage version: twox128("AiPredictions") followed by
/// twox128(":__STORAGE_VERSION__:"), as sent.
inline constexpr const char* kAiPredictionsStorageVersionKey =
    "0x507d4f0bb08b9e2c877acf6d401c17174e7b9012096b41c4eb3aaf947f6ea429";
/// The AiPredictions storage version the wallet was built against.
inline constexpr int64_t kAiPredictionsStorageVersion = 3;

/// The runtime a probe proved at one finalized head; the signer requires it again right before
/// it signs.
struct ZuvoSigningContext {
    /// Exactly as the node returned it.
    std::string genesisHash;
    int64_t specVersion = 0;
    int64_t transactionVersion = 0;
    /// 64 lower-case hex digits.
    std::string metadataSha256;
    std::string runtimeCodeSha256;
    int64_t aiStorageVersion = kAiPredictionsStorageVersion;

    bool operator==(const ZuvoSigningContext&) const = default;
};

} // namespace zuvo::chain
