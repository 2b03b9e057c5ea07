/*
 * Builds one fixed set of record fields for tests, varied only by state, creation time and item.
 * An intent is made first, and the record's key, call data and signer are read back from it, so
 * these agree with one another. The result is the plain field set and not yet a record, so a
 * caller can replace single fields before constructing one.
 */
#pragma once

#include "chain/phase6b/transaction_lifecycle.h"

#include <string>

namespace zuvo::testing {

/// A record in `state` that carries every kind of evidence (a nonce above 2^64, microsecond
/// times, a module error, events, a confirmed check), so that the rules of every state hold.
/// Its intent is a bought NFT item of collection 1 and the given item.
inline chain::phase6b::TransactionLifecycleRecord::Fields fullEvidenceRecord(
    chain::phase6b::TransactionLifecycleState state, long long createdAtMicros = 1797255021123456, int item = 2) {
    using namespace chain::phase6b;
    namespace json = platform::json;
    // The item number goes into these arguments and again into the ItemBought event below, so a
    // caller's item shows in both places.
    const TransactionIntent intent("Nfts", "buy_item", json::Map{{"collection", 1}, {"item", item}, {"bidPrice", "1000"}},
                                   "5Signer");
    // The id and both later times derive from this value, so their order holds for whatever time
    // is passed. With the default, whose seconds end in 21.123456, submission falls at 25.500001
    // and the check at 40.000250.
    const UtcTime createdAt{std::chrono::microseconds(createdAtMicros)};
    // Designated initialisers must follow the order in which Fields declares its members; a new
    // member goes at its declared place.
    return TransactionLifecycleRecord::Fields{
        .id = lifecycleRecordId(intent.key(), createdAt),
        .intentKey = intent.key(),
        .state = state,
        .pallet = intent.pallet(),
        .call = intent.call(),
        .argumentsSummary = intent.arguments(),
        .signer = intent.signer(),
        .createdAt = createdAt,
        .requiresPostStateVerification = true,
        .nonce = BigInt("18446744073709551621"),                    // 2^64 + 5
        .genesisHash = "0xf700ce25c3e19a11eb1aecc8bafba9369d4677b651bfc25b47f220326816d4d5",
        .mortalityReferenceBlock = BigInt("36893488147419103232"),  // 2^65
        .mortalityPeriod = 64,
        .txHash = "0x6c3c7dade09441eeec511c53dde66544d91e78b65d9037b5c336009b87e060bb",
        .submittedAt = createdAt + std::chrono::microseconds(4'376'545),
        .inclusionBlock = BlockReference(1203, "0x9d510ac292e839cbd0923d592a24262158ac78899c2a77b7665e3d7d38f4cf0a"),
        .finalityBlock = BlockReference(1206, "0x0840f6b29669f65f1e8f07f71da24e7bc882ccd73330d78b09d74e162dc756de"),
        .dispatchResult = TransactionDispatchResult::success(),
        .decodedModuleError = DecodedModuleError("AiPredictions", "InvalidConfidence", 12, {3, 0, 0, 0},
                                                 {"Confidence must lie between 0 and 100."}),
        .relevantEvents = {LifecycleRelevantEvent("System", "ExtrinsicSuccess",
                                                  json::Map{{"dispatchInfo", json::Map{{"class", "Normal"}}}}),
                           LifecycleRelevantEvent("Nfts", "ItemBought",
                                                  json::Map{{"collection", 1}, {"item", item}, {"price", "1000"}})},
        .postStateVerification =
            PostStateVerification(PostStateVerificationStatus::confirmed,
                                  createdAt + std::chrono::microseconds(18'876'794), json::Map{{"owner", "5Signer"}}),
    };
}

} // namespace zuvo::testing
