/*
 * Turns plain test values into encoded storage entries, so a test can describe chain state field
 * by field. Both functions wrap the given map in a StatePlanter, which takes keys and encodings
 * from the generated descriptors and overwrites an entry already under the same key. An absent
 * optional writes nothing and also removes nothing, so entries from an earlier planting stay.
 */
#include "support/chain_state/chain_state.h"

namespace zuvo::testing {

namespace {
using SecurityBudget = generated::pallets::security_budget::Queries;
using Staking = generated::pallets::staking::Queries;
using Nfts = generated::pallets::nfts::Queries;
using AccountId32 = SecurityBudget::AccountId32;
} // namespace

void RewardPageEntries::plantInto(TestNode::StorageMap& state) const {
    StatePlanter planter(state);
    const AccountId32 id(validator);
    // The optional decides whether the entry exists and the inner bool is its value: false plants
    // an entry that holds false, while nullopt plants none.
    if (active) planter.put(SecurityBudget::kActive, *active);
    if (allocationPaused) planter.put(SecurityBudget::kAllocationPaused, *allocationPaused);
    if (firstEligibleEra) planter.put(SecurityBudget::kFirstEligibleEra, *firstEligibleEra);
    if (activeEra) planter.put(Staking::kActiveEra, Staking::ActiveEraInfo{*activeEra, std::nullopt});
    if (points) planter.put(SecurityBudget::kEligibleValidatorPoints, era, id, *points);
    if (budgetTotal) {
        // Starts from default values, so a test controls the total alone.
        SecurityBudget::EraBudget budget{};
        budget.total = *budgetTotal;
        planter.put(SecurityBudget::kEraBudgets, era, budget);
    }
    if (eraLiability) planter.put(SecurityBudget::kEraLiability, era, generated::engine::U128(*eraLiability));
    if (overview) {
        planter.put(Staking::kErasStakersOverview, era, id,
                    Staking::PagedExposureMetadata{overview->total, overview->own, 3, overview->pageCount});
    }
    if (clippedTotal) planter.put(Staking::kErasStakersClipped, era, id, Staking::Exposure{*clippedTotal, 0, {}});
    if (claimed) planter.put(SecurityBudget::kClaimedPages, era, SecurityBudget::ValidatorPage{id, page}, {});
    if (expired) planter.put(SecurityBudget::kExpiredEras, era, generated::engine::Empty{});
}

void NftEntries::plantInto(TestNode::StorageMap& state) const {
    StatePlanter planter(state);
    const generated::engine::Bytes data =
        reference ? generated::engine::Bytes(reference->begin(), reference->end()) : generated::engine::Bytes{};
    // Without an item number the entry describes the collection itself, and the early return keeps
    // item entries from being written.
    if (!item) {
        Nfts::CollectionDetails details{};
        details.owner = AccountId32(owner);
        details.items = 1;
        planter.put(Nfts::kCollection, collection, details);
        if (reference) planter.put(Nfts::kCollectionMetadataOf, collection, Nfts::CollectionMetadata{0, data});
        return;
    }
    Nfts::ItemDetails details{};
    details.owner = AccountId32(owner);
    details.deposit.account = AccountId32(owner);
    planter.put(Nfts::kItem, collection, *item, details);
    // A reference that is present but empty still plants a metadata entry, with no bytes in it;
    // only an absent one leaves the entry out.
    if (reference) {
        Nfts::ItemMetadata metadata{};
        metadata.data = data;
        planter.put(Nfts::kItemMetadataOf, collection, *item, metadata);
    }
}

} // namespace zuvo::testing
