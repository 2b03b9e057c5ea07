// One generated codec (chosen by ZUVO_FUZZ_TYPE when the target is built, or by ZUVO_FUZZ_CODEC
// when the corpus replay runs): any bytes either decode or throw one of our errors; a decoded
// value re-encodes in exactly sizeHint bytes to bytes that decode to an equal value with an equal
// hash, and the JSON text written straight from it is the text of its JSON tree.
#include "generated/zuvo/types/frame_system/account_info/account_info.h"
#include "generated/zuvo/types/frame_system/dispatch_event_info/dispatch_event_info.h"
#include "generated/zuvo/types/frame_system/event_record/event_record.h"
#include "generated/zuvo/types/pallet_nfts/types/collection_details/collection_details.h"
#include "generated/zuvo/types/pallet_nfts/types/collection_metadata/collection_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/item_details/item_details.h"
#include "generated/zuvo/types/pallet_nfts/types/item_metadata/item_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/pending_swap/pending_swap.h"
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/era_budget/era_budget.h"
#include "generated/zuvo/types/pallet_staking/active_era_info/active_era_info.h"
#include "generated/zuvo/types/pallet_staking/nominations/nominations.h"
#include "generated/zuvo/types/pallet_staking/reward_destination/reward_destination.h"
#include "generated/zuvo/types/pallet_staking/staking_ledger/staking_ledger.h"
#include "generated/zuvo/types/pallet_staking/validator_prefs/validator_prefs.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"
#include "generated/zuvo/types/sp_staking/exposure/exposure.h"
#include "generated/zuvo/types/sp_staking/paged_exposure_metadata/paged_exposure_metadata.h"
#include "generated/zuvo/types/tuples/tuple2.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/errors/errors.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzzed {
namespace t = ::zuvo::generated::types;
using AccountInfo = t::frame_system::account_info::AccountInfo;
using DispatchEventInfo = t::frame_system::dispatch_event_info::DispatchEventInfo;
using EventRecords = t::frame_system::event_record::EventRecords;
using CollectionDetails = t::pallet_nfts::types::collection_details::CollectionDetails;
using CollectionMetadata = t::pallet_nfts::types::collection_metadata::CollectionMetadata;
using ItemDetails = t::pallet_nfts::types::item_details::ItemDetails;
using ItemMetadata = t::pallet_nfts::types::item_metadata::ItemMetadata;
using PendingSwap = t::pallet_nfts::types::pending_swap::PendingSwap;
using PriceWithDirection = t::pallet_nfts::types::price_with_direction::PriceWithDirection;
using EraBudget = t::pallet_security_budget::pallet::era_budget::EraBudget;
using ActiveEraInfo = t::pallet_staking::active_era_info::ActiveEraInfo;
using Nominations = t::pallet_staking::nominations::Nominations;
using RewardDestination = t::pallet_staking::reward_destination::RewardDestination;
using StakingLedger = t::pallet_staking::staking_ledger::StakingLedger;
using ValidatorPrefs = t::pallet_staking::validator_prefs::ValidatorPrefs;
using DispatchError = t::sp_runtime::dispatch_error::DispatchError;
using MultiAddress = t::sp_runtime::multiaddress::multi_address::MultiAddress;
using Exposure = t::sp_staking::exposure::Exposure;
using PagedExposureMetadata = t::sp_staking::paged_exposure_metadata::PagedExposureMetadata;
using ItemPrice = t::tuples::Tuple2<::zuvo::generated::engine::U128,
                                    std::optional<t::sp_core::crypto::account_id32::AccountId32>>;
using RuntimeCall = t::zuvo_runtime::runtime_call::RuntimeCall;
} // namespace fuzzed

namespace {

template <class Fuzzed>
int fuzzCodec(const uint8_t* data, size_t size) {
    const ::zuvo::generated::engine::Codec<Fuzzed> codec;
    ::zuvo::platform::scale::ByteInput in({data, size});
    Fuzzed value;
    try {
        value = codec.decode(in);
    } catch (const ::zuvo::platform::errors::Error&) {
        return 0;
    }
    // Anything below that throws escapes and is reported as a crash.
    const auto bytes = codec.encode(value);
    if (bytes.size() != codec.sizeHint(value) || bytes.size() > in.position()) std::abort();
    const Fuzzed again = codec.decode(bytes);
    if (!(again == value) || codec.hashCode(again) != codec.hashCode(value)) std::abort();
    if (codec.encode(again) != bytes) std::abort();
    // The text written straight from the value is the value tree's text.
    if (codec.toJsonText(value) != ::zuvo::platform::json::toCompact(codec.toJson(value))) std::abort();
    return 0;
}

} // namespace

#ifdef ZUVO_FUZZ_TYPE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzCodec<fuzzed::ZUVO_FUZZ_TYPE>(data, size);
}

#else

// One binary for every codec (the corpus replay of the test builds): ZUVO_FUZZ_CODEC names the
// codec, as ZUVO_FUZZ_TYPE does in the fuzz build.
#define ZUVO_FUZZED_CODECS(X)                                                                                       \
    X(MultiAddress) X(RewardDestination) X(DispatchError) X(DispatchEventInfo) X(RuntimeCall) X(PriceWithDirection) \
    X(AccountInfo) X(Nominations) X(StakingLedger) X(ActiveEraInfo) X(Exposure) X(PagedExposureMetadata)           \
    X(ValidatorPrefs) X(CollectionDetails) X(CollectionMetadata) X(ItemDetails) X(ItemMetadata) X(PendingSwap)     \
    X(ItemPrice) X(EraBudget) X(EventRecords)

namespace {

using Harness = int (*)(const uint8_t*, size_t);

Harness chosenHarness() {
    const char* name = std::getenv("ZUVO_FUZZ_CODEC");
    const std::string_view chosen = name != nullptr ? name : "";
#define ZUVO_FUZZED_CODEC_ROW(Name)                                                                                 \
    if (chosen == #Name) return &fuzzCodec<fuzzed::Name>;
    ZUVO_FUZZED_CODECS(ZUVO_FUZZED_CODEC_ROW)
#undef ZUVO_FUZZED_CODEC_ROW
    std::fprintf(stderr, "ZUVO_FUZZ_CODEC names no fuzzed codec: \"%s\"\n", name != nullptr ? name : "");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Harness harness = chosenHarness();
    return harness(data, size);
}

#endif
