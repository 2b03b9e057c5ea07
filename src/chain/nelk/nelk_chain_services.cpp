/*
 * Reads the state of a reward page, or of an NFT with its metadata, as it stood at one finalized
 * block. Both readers first ask the node for the finalized head, turn it into bytes and pass that
 * hash to each storage read, so the values belong together. Reads are started as a group and then
 * awaited through _settled, and the first kept failure is rethrown once the group has ended.
 * Results may be dereferenced only after that check. Map entries that are found by listing keys go
 * through the bounded scan of FinalizedTwox64ConcatMapReader.
 */
#include "chain/nelk/nelk_chain_services.h"

#include "chain/hash_bytes.h"
#include "platform/errors/errors.h"
#include "platform/json/utf8.h"
#include "platform/keys/ss58.h"

#include <algorithm>
#include <exception>

namespace zuvo::chain {

using generated::zuvo::BlockHash;
using platform::errors::ArgumentError;
using platform::errors::StateError;
using platform::scale::BigInt;
using platform::scale::Bytes;
namespace json = platform::json;
namespace ss58 = platform::keys::ss58;

namespace {

// Used both for an unusable reply and for a hash of the wrong length, so callers see one error for
// either.
constexpr const char* kHeadUnavailable = "The finalized ZUVO head is unavailable.";
constexpr const char* kExceedsSafetyBound = "Finalized Twox64Concat map exceeds safety bound.";

/// Awaits a read that runs beside others; its failure is kept (the first one wins) so that
/// every read ends before the inspection fails.
template <class T>
QCoro::Task<std::optional<T>> _settled(QCoro::Task<T> task, std::exception_ptr* failure) {
    try {
        T value = co_await std::move(task);
        // When T is itself an optional, the outer level says that the read succeeded and the inner
        // one whether the entry exists. Callers therefore dereference twice to reach a value.
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        // Callers await one task after another, so "first" means first in the order of the awaits,
        // not first in time.
        if (!*failure) *failure = std::current_exception();
        co_return std::nullopt;
    }
}

bool _startsWith(const Bytes& key, const Bytes& prefix) {
    // The size test has to come first: it keeps std::equal from running past the end of a shorter
    // key.
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

bool _endsWith(const Bytes& key, const Bytes& suffix) {
    return key.size() >= suffix.size() && std::equal(suffix.begin(), suffix.end(), key.end() - static_cast<long>(suffix.size()));
}

std::string _ownerText(const generated::engine::FixedBytes<32>& owner) {
    std::array<uint8_t, 32> key{};
    // Copies at most 32 bytes into a zeroed array, so the copy cannot overrun the key.
    std::copy_n(owner.bytes.begin(), std::min<size_t>(owner.bytes.size(), 32), key.begin());
    return ss58::encode(key);
}

} // namespace

BlockHash _headBytes(const std::string& head) {
    const std::vector<uint8_t> bytes = hashBytes(head);
    // Guards the copy below, which writes as many bytes as were decoded into a fixed-size hash.
    if (bytes.size() != 32) throw StateError(kHeadUnavailable);
    BlockHash at{};
    std::copy(bytes.begin(), bytes.end(), at.begin());
    return at;
}

// The provider is taken by value so that the coroutine holds its own reference while the request
// is pending.
QCoro::Task<std::string> _finalizedHead(std::shared_ptr<platform::rpc::RpcProvider> provider) {
    const platform::rpc::RpcReply reply = co_await provider->request("chain_getFinalizedHead", json::List());
    if (reply.hasError() || !reply.result.isString()) throw StateError(kHeadUnavailable);
    co_return reply.result.asString();
}

std::array<uint8_t, 4> _u32LittleEndian(int64_t value) {
    // The check runs on the 64-bit value, before the cast would wrap it. As an example of the
    // result, 258 becomes {2, 1, 0, 0}.
    if (value < 0 || value > 4'294'967'295LL) {
        throw ArgumentError("value: must be between 0 and 4294967295, was " + std::to_string(value));
    }
    const auto v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Missing chain data counts against the page: an absent era setting, or a zero left by an absent
// entry, ends in false. The active era itself is excluded: with a first eligible era of 10 and an
// active era of 15, eras 10 to 14 pass. Pages count from zero, so a page count of 1 admits page 0
// alone.
bool SecurityBudgetClaimSnapshot::eligible() const {
    if (!active || allocationPaused) return false;
    if (!firstEligibleEra || era < *firstEligibleEra) return false;
    if (!activeEra || era >= *activeEra) return false;
    if (points == 0) return false;
    if (budgetTotal <= 0) return false;
    if (eraLiability <= 0) return false;
    if (stakeTotal <= 0) return false;
    if (page >= pageCount) return false;
    if (claimed) return false;
    return !expired;
}

QCoro::Task<std::optional<Bytes>> FinalizedTwox64ConcatMapReader::read(BlockHash at, Bytes keySuffix,
                                                                       Bytes mapPrefix) const {
    // A copy in the coroutine's frame, so that the scan no longer needs the reader object after
    // its first suspension.
    const generated::zuvo::StateRpc state = _state;
    // The 8 is the length of the Twox64 hash, which stands before the plain key. A 32-byte account
    // id thus gives keys 40 bytes longer than the prefix.
    const size_t expectedLength = mapPrefix.size() + 8 + keySuffix.size();
    uint32_t scanned = 0;
    std::optional<Bytes> startKey;
    std::optional<Bytes> match;
    while (true) {
        // Never asks for zero keys, because the loop ends once the bound is reached: that is after
        // eight full pages of 128.
        const uint32_t count = std::min(kPageSize, kSafetyBound - scanned);
        const std::vector<Bytes> keys = co_await state.getKeysPaged(mapPrefix, count, startKey, at);
        if (keys.empty()) break;
        // A page longer than asked would carry the scan past its bound unseen.
        if (keys.size() > count) throw StateError(kExceedsSafetyBound);
        bool left = false;
        for (const Bytes& key : keys) {
            ++scanned;
            // A key outside the prefix ends the whole scan, but a match found before it is still
            // used.
            if (!_startsWith(key, mapPrefix)) {
                left = true;
                break;
            }
            if (key.size() != expectedLength || !_endsWith(key, keySuffix)) continue;
            // The scan goes on after a match just to notice a second one. Leaving early would pick
            // one of two candidates silently.
            if (match) throw StateError("Ambiguous finalized Twox64Concat storage key.");
            match = key;
        }
        // A short page is the last one, so no further request is needed to learn that the map has
        // ended.
        if (left || keys.size() < count) break;
        // The next page starts after this key, so no key is counted or matched twice.
        startKey = keys.back();
        // Exactly 1024 keys are accepted. One more key under the prefix fails the read even if a
        // match was already found, as the unseen rest could hold a second one.
        if (scanned >= kSafetyBound) {
            const std::vector<Bytes> beyond = co_await state.getKeysPaged(mapPrefix, 1, startKey, at);
            if (!beyond.empty() && _startsWith(beyond.front(), mapPrefix)) {
                throw StateError(kExceedsSafetyBound);
            }
            break;
        }
    }
    if (!match) co_return std::nullopt;
    // Read at the same block as the keys, so the value belongs to the listing that produced the
    // match.
    std::optional<Bytes> value = co_await state.getStorage(*match, at);
    co_return value;
}

SecurityBudgetReader::SecurityBudgetReader(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api)
    : _provider(std::move(provider)), _api(std::move(api)) {}

QCoro::Task<SecurityBudgetClaimSnapshot> SecurityBudgetReader::inspect(int64_t era, int64_t page,
                                                                       std::string validator) const {
    using SecurityBudget = generated::pallets::security_budget::Queries;
    using Staking = generated::pallets::staking::Queries;
    // Local copies keep both objects alive across the suspensions below, even if the reader itself
    // is destroyed meanwhile.
    const auto provider = _provider;
    const auto api = _api;

    // 1-2. Arguments, then the validator's account id; nothing goes out before both pass.
    if (era < 0 || page < 0) throw ArgumentError("Era and page must be unsigned.");
    _u32LittleEndian(era); // an era beyond u32 has no storage key
    const auto pageBytes = _u32LittleEndian(page);
    const auto eraNumber = static_cast<uint32_t>(era);
    const ss58::Decoded decoded = ss58::decode(validator);
    const Bytes accountId(decoded.publicKey.begin(), decoded.publicKey.end());

    // 3. One finalized block for every read.
    const std::string head = co_await _finalizedHead(provider);
    const BlockHash at = _headBytes(head);

    // 4. Seven value reads side by side.
    const auto& budget = api->query.securityBudget;
    // Shared by both groups of reads. It is still null when the second group starts, since the
    // first rethrows otherwise.
    std::exception_ptr failure;
    // A QCoro task starts running when it is created, so all seven requests are under way before
    // the first await. Awaiting each one where it is created would make them sequential.
    QCoro::Task<bool> activeRead = budget.active(at);
    QCoro::Task<bool> pausedRead = budget.allocationPaused(at);
    QCoro::Task<std::optional<uint32_t>> firstEraRead = budget.firstEligibleEra(at);
    QCoro::Task<std::optional<SecurityBudget::EraBudget>> budgetRead = budget.eraBudgets(eraNumber, at);
    QCoro::Task<BigInt> liabilityRead = budget.eraLiability(eraNumber, at);
    QCoro::Task<std::optional<generated::engine::Empty>> expiredRead = budget.expiredEras(eraNumber, at);
    QCoro::Task<std::optional<Staking::ActiveEraInfo>> activeEraRead = api->query.staking.activeEra(at);
    const auto active = co_await _settled(std::move(activeRead), &failure);
    const auto paused = co_await _settled(std::move(pausedRead), &failure);
    const auto firstEra = co_await _settled(std::move(firstEraRead), &failure);
    const auto eraBudget = co_await _settled(std::move(budgetRead), &failure);
    const auto liability = co_await _settled(std::move(liabilityRead), &failure);
    const auto expired = co_await _settled(std::move(expiredRead), &failure);
    const auto activeEra = co_await _settled(std::move(activeEraRead), &failure);
    // Must precede any use of the results: a failed read left its outer optional empty, and the
    // code below dereferences it unchecked.
    if (failure) std::rethrow_exception(failure);

    // 5. Four map reads side by side, each below the era's prefix of its map.
    const FinalizedTwox64ConcatMapReader maps(api->rpc.state);
    // A claimed page is keyed by account id and page together, the page in little-endian form:
    // page 1 adds the bytes 01 00 00 00 after the account id.
    Bytes claimedSuffix = accountId;
    claimedSuffix.insert(claimedSuffix.end(), pageBytes.begin(), pageBytes.end());
    QCoro::Task<std::optional<Bytes>> pointsRead =
        maps.read(at, accountId, SecurityBudget::kEligibleValidatorPoints.prefix(eraNumber));
    QCoro::Task<std::optional<Bytes>> claimedRead =
        maps.read(at, claimedSuffix, SecurityBudget::kClaimedPages.prefix(eraNumber));
    // Both exposure maps are read because it is not known beforehand which one holds this era;
    // step 6 prefers the overview.
    QCoro::Task<std::optional<Bytes>> overviewRead =
        maps.read(at, accountId, Staking::kErasStakersOverview.prefix(eraNumber));
    QCoro::Task<std::optional<Bytes>> clippedRead =
        maps.read(at, accountId, Staking::kErasStakersClipped.prefix(eraNumber));
    const auto points = co_await _settled(std::move(pointsRead), &failure);
    const auto claimed = co_await _settled(std::move(claimedRead), &failure);
    const auto overview = co_await _settled(std::move(overviewRead), &failure);
    const auto clipped = co_await _settled(std::move(clippedRead), &failure);
    if (failure) std::rethrow_exception(failure);

    // 6. Decode what is present and build the snapshot.
    SecurityBudgetClaimSnapshot s;
    s.finalizedHead = head;
    s.active = *active;
    s.allocationPaused = *paused;
    // The first star opens the settled result, the second the optional entry. Without an active
    // era the field stays empty and eligible() returns false.
    s.activeEra = *activeEra ? std::optional<uint32_t>((*activeEra)->index) : std::nullopt;
    s.firstEligibleEra = *firstEra;
    s.era = eraNumber;
    s.validator = validator;
    s.page = static_cast<uint32_t>(page);
    // Absent points become 0, which eligible() refuses, so a validator without an entry is no
    // error.
    s.points = *points ? generated::engine::Codec<uint32_t>{}.decode(**points) : 0;
    s.budgetTotal = *eraBudget ? (*eraBudget)->total.value : BigInt(0);
    s.eraLiability = *liability;
    if (*overview) {
        const auto metadata = generated::engine::Codec<Staking::PagedExposureMetadata>{}.decode(**overview);
        s.stakeTotal = metadata.total.value;
        // A validator with stake of its own but no exposure pages still has page 0. A count of 0
        // with own stake 500 becomes 1, a count of 0 without own stake stays 0, and a count of 3
        // is kept.
        s.pageCount = metadata.pageCount == 0 && metadata.own.value > 0 ? 1 : metadata.pageCount;
    } else if (*clipped) {
        s.stakeTotal = generated::engine::Codec<Staking::Exposure>{}.decode(**clipped).total.value;
        // The clipped form has no pages, so the whole exposure counts as page 0. If neither entry
        // exists, the count stays 0 and eligible() refuses any page.
        s.pageCount = 1;
    }
    // The mere presence of an entry marks the page as claimed; its bytes are not decoded. The
    // expired mark below works the same way.
    s.claimed = claimed->has_value();
    s.expired = expired->has_value();
    co_return s;
}

NelkNftReader::NelkNftReader(std::shared_ptr<platform::rpc::RpcProvider> provider,
                             std::shared_ptr<generated::zuvo::Zuvo> api, const platform::settings::Settings& settings)
    : NelkNftReader(std::move(provider), std::move(api), std::make_shared<ApprovedNftMetadataResolver>(settings)) {}

NelkNftReader::NelkNftReader(std::shared_ptr<platform::rpc::RpcProvider> provider,
                             std::shared_ptr<generated::zuvo::Zuvo> api,
                             std::shared_ptr<const ApprovedNftMetadataResolver> resolver)
    : _provider(std::move(provider)), _api(std::move(api)), _resolver(std::move(resolver)) {}

QCoro::Task<NelkNftSnapshot> NelkNftReader::read(uint32_t collection, std::optional<uint32_t> item,
                                                 std::string selectedAddress) const {
    const auto provider = _provider;
    const auto api = _api;
    const auto resolver = _resolver;

    // 1. One finalized block for both reads.
    const std::string head = co_await _finalizedHead(provider);
    const BlockHash at = _headBytes(head);

    // 2-3. Details and metadata side by side; a node error fails the read, it is no absence.
    const auto& nfts = api->query.nfts;
    std::exception_ptr failure;
    // Each branch below fills these two, so everything after them is the same for a collection and
    // an item.
    generated::engine::FixedBytes<32> owner;
    generated::engine::Bytes data;
    if (!item) {
        QCoro::Task<std::optional<generated::pallets::nfts::Queries::CollectionDetails>> detailsRead =
            nfts.collection(collection, at);
        QCoro::Task<std::optional<generated::pallets::nfts::Queries::CollectionMetadata>> metadataRead =
            nfts.collectionMetadataOf(collection, at);
        const auto details = co_await _settled(std::move(detailsRead), &failure);
        const auto metadata = co_await _settled(std::move(metadataRead), &failure);
        if (failure) std::rethrow_exception(failure);
        // Existence is tested before metadata, so a missing collection is reported as such and not
        // as one without a reference. The item branch keeps the same order.
        if (!*details) throw StateError("NFT collection does not exist.");
        if (!*metadata) throw StateError("NFT collection has no metadata reference.");
        owner = (*details)->owner;
        data = (*metadata)->data;
    } else {
        QCoro::Task<std::optional<generated::pallets::nfts::Queries::ItemDetails>> detailsRead =
            nfts.item(collection, *item, at);
        QCoro::Task<std::optional<generated::pallets::nfts::Queries::ItemMetadata>> metadataRead =
            nfts.itemMetadataOf(collection, *item, at);
        const auto details = co_await _settled(std::move(detailsRead), &failure);
        const auto metadata = co_await _settled(std::move(metadataRead), &failure);
        // As above, a failed read has to surface before the dereferences; otherwise it could not
        // be told from an absent item.
        if (failure) std::rethrow_exception(failure);
        if (!*details) throw StateError("NFT item does not exist.");
        if (!*metadata) throw StateError("NFT item has no metadata reference.");
        owner = (*details)->owner;
        data = (*metadata)->data;
    }

    // 4. Owner, reference, whether the selected account owns it.
    NelkNftSnapshot snapshot;
    snapshot.finalizedHead = head;
    snapshot.owner = _ownerText(owner);
    // Compares text, not keys: the same account written with another SS58 prefix gives false.
    snapshot.ownedBySelected = snapshot.owner == selectedAddress;
    snapshot.reference = json::strictUtf8(data);

    // 5. The approved metadata behind the reference; its failures pass through.
    QCoro::Task<VerifiedNftMetadata> resolving = resolver->resolve(snapshot.reference);
    snapshot.metadata = co_await std::move(resolving);
    co_return snapshot;
}

} // namespace zuvo::chain
