#pragma once

#include "chain/nelk/approved_nft_metadata.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/scale/scale.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zuvo::chain {

/// The finalized head's hash text as the node gave it ("chain_getFinalizedHead"); a StateError
/// "The finalized ZUVO head is unavailable." for an error reply or a result that is not text.
QCoro::Task<std::string> _finalizedHead(std::shared_ptr<platform::rpc::RpcProvider> provider);

/// The head's hash bytes to read at; a head that is not 32 bytes is the StateError "The
/// finalized ZUVO head is unavailable.".
generated::zuvo::BlockHash _headBytes(const std::string& head);

/// The 4 bytes of `value`, least significant first; an ArgumentError naming "value" outside u32.
std::array<uint8_t, 4> _u32LittleEndian(int64_t value);

/// One reward page of the SecurityBudget pallet as read at one finalized block.
struct SecurityBudgetClaimSnapshot {
    std::string finalizedHead;
    bool active = false;
    bool allocationPaused = false;
    std::optional<uint32_t> activeEra;
    std::optional<uint32_t> firstEligibleEra;
    uint32_t era = 0;
    std::string validator;
    uint32_t page = 0;
    uint32_t points = 0;
    platform::scale::BigInt budgetTotal;
    platform::scale::BigInt eraLiability;
    platform::scale::BigInt stakeTotal;
    uint32_t pageCount = 0;
    bool claimed = false;
    bool expired = false;

    /// Whether the pallet would pay this page: running and not paused, a completed era from the
    /// first eligible one on, points, budget, liability and stake, a page below the count, not
    /// claimed and not expired.
    bool eligible() const;
};

/// Finds the one entry of a double map whose second key is hashed with Twox64Concat by listing
/// the keys below the first key's prefix at one block: pages of at most 128 keys, at most 1024
/// keys, and a look-ahead of one key to tell a map at the bound from one beyond it. A key is
/// recognised by its length, prefix and suffix; the eight hash bytes are not checked.
class FinalizedTwox64ConcatMapReader {
public:
    static constexpr uint32_t kPageSize = 128;
    static constexpr uint32_t kSafetyBound = 1024;

    explicit FinalizedTwox64ConcatMapReader(generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    /// The raw value of the entry `mapPrefix` ++ 8 hash bytes ++ `keySuffix` at `at`, or none.
    QCoro::Task<std::optional<platform::scale::Bytes>> read(generated::zuvo::BlockHash at,
                                                            platform::scale::Bytes keySuffix,
                                                            platform::scale::Bytes mapPrefix) const;

private:
    generated::zuvo::StateRpc _state;
};

/// Reads one reward page at a fresh finalized head. Made per use; keeps nothing between reads.
class SecurityBudgetReader {
public:
    SecurityBudgetReader(std::shared_ptr<platform::rpc::RpcProvider> provider,
                         std::shared_ptr<generated::zuvo::Zuvo> api);

    /// `validator` is an SS58 address in any prefix. Every failure reaches the caller.
    QCoro::Task<SecurityBudgetClaimSnapshot> inspect(int64_t era, int64_t page, std::string validator) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
};

/// One NFT collection or item as read at one finalized block, with its approved metadata.
struct NelkNftSnapshot {
    std::string finalizedHead;
    /// SS58 with prefix 42.
    std::string owner;
    /// `owner` equals the selected address text exactly.
    bool ownedBySelected = false;
    /// The on-chain metadata reference.
    std::string reference;
    VerifiedNftMetadata metadata;
};

/// Reads an NFT's owner and reference at a fresh finalized head and resolves the reference to
/// approved metadata. Made per read.
class NelkNftReader {
public:
    /// With the resolver of the settings (their gateway and approved table).
    NelkNftReader(std::shared_ptr<platform::rpc::RpcProvider> provider, std::shared_ptr<generated::zuvo::Zuvo> api,
                  const platform::settings::Settings& settings);
    NelkNftReader(std::shared_ptr<platform::rpc::RpcProvider> provider, std::shared_ptr<generated::zuvo::Zuvo> api,
                  std::shared_ptr<const ApprovedNftMetadataResolver> resolver);

    /// Without an item, the collection itself.
    QCoro::Task<NelkNftSnapshot> read(uint32_t collection, std::optional<uint32_t> item,
                                      std::string selectedAddress) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    std::shared_ptr<const ApprovedNftMetadataResolver> _resolver;
};

} // namespace zuvo::chain
