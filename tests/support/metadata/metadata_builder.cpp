/*
 * Turns a short description of a runtime, its pallets with their calls and storage, into version
 * 14 style metadata and its encoded bytes. A test starts from zuvoRuntime(), edits the
 * description, and calls metadata() or bytes(), which build everything anew from the current
 * lists. The types are minimal: call arguments, storage keys and values are all u32.
 * grownMetadata() pads the documentation lines of a built description until the encoding has an
 * exact length.
 */
#include "support/metadata/metadata_builder.h"

#include "support/metadata/metadata_encoder.h"

#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace zuvo::testing::metadata {

using namespace platform::metadata;

namespace {

// Gives each call its place in the list as index: "set_keys" gets 0 and "purge_keys" 1. A name put
// in the middle shifts the index of those after it.
std::vector<CallSpec> _positional(std::initializer_list<const char*> names) {
    std::vector<CallSpec> calls;
    uint8_t index = 0;
    for (const char* name : names) calls.push_back({name, index++});
    return calls;
}

// Entries without hashers, which metadata() builds as plain values, not maps.
std::vector<StorageSpec> _plain(std::initializer_list<const char*> names) {
    std::vector<StorageSpec> entries;
    for (const char* name : names) entries.push_back({name, {}});
    return entries;
}

// Fixed type ids of every built registry.
constexpr TypeId kU32 = 0;
constexpr TypeId kUnit = 1;
// Call types are numbered from here, in the order of the pallets.
constexpr TypeId kFirstFree = 2;

PortableType _type(TypeId id, std::vector<std::string> path, TypeDef def) {
    PortableType t;
    t.id = id;
    t.path = std::move(path);
    t.def = std::move(def);
    return t;
}

} // namespace

MetadataBuilder MetadataBuilder::zuvoRuntime() {
    using enum StorageHasher;
    MetadataBuilder b;
    // Pallet indexes are written out and have gaps, so they do not depend on the position in the
    // list. `std::nullopt` for the calls means the pallet has no call type at all, while an empty
    // list would still get one.
    b.pallets = {
        {"System", 0, _positional({"remark", "set_heap_pages", "set_code"}), false,
         std::vector<StorageSpec>{{"Account", {Blake2_128Concat}},
                                  {"Number", {}},
                                  {"BlockHash", {Twox64Concat}},
                                  {"Events", {}}}},
        {"Balances", 2,
         std::vector<CallSpec>{{"transfer_allow_death", 0}, {"force_transfer", 2}, {"transfer_keep_alive", 3}}, false,
         _plain({"TotalIssuance", "Account"})},
        {"TransactionPayment", 3, std::nullopt, false, _plain({"NextFeeMultiplier", "StorageVersion"})},
        {"Session", 5, _positional({"set_keys", "purge_keys"}), false, _plain({"Validators", "CurrentIndex"})},
        {"Staking", 10,
         std::vector<CallSpec>{{"bond", 0}, {"bond_extra", 1}, {"unbond", 2}, {"withdraw_unbonded", 3},
                               {"validate", 4}, {"nominate", 5}, {"chill", 6}},
         false,
         std::vector<StorageSpec>{{"ValidatorCount", {}},
                                  {"Bonded", {Twox64Concat}},
                                  {"MinValidatorBond", {}},
                                  {"Ledger", {Blake2_128Concat}},
                                  {"Validators", {Twox64Concat}},
                                  {"Nominators", {Twox64Concat}},
                                  {"CurrentEra", {}},
                                  {"ActiveEra", {}},
                                  {"ErasValidatorReward", {Twox64Concat}},
                                  {"ErasRewardPoints", {Twox64Concat}}}},
        {"AiPredictions", 12,
         _positional({"register_model", "approve_model", "suspend_model", "reject_model", "set_model_submitter",
                      "submit_prediction", "tokenize_prediction", "validate_prediction", "close_prediction",
                      "stake_on_prediction_outcome_side", "unstake_from_prediction_outcome_side",
                      "propose_prediction_outcome", "finalize_prediction_outcome_after_dispute_window",
                      "admin_finalize_prediction_outcome", "claim_prediction_market_payout"}),
         false,
         _plain({"Models", "Predictions", "ModelOnboardingConfig", "PredictionTokens", "StakingConfig",
                 "PredictionTokenSideStakes", "PredictionTokenSideTotals", "PredictionTokenSidePayoutClaims",
                 "PredictionTokenMarketLocked", "PredictionTokenMarketAccounting"})},
        {"Nfts", 17, _positional({"create", "mint", "transfer", "set_price", "buy_item", "create_swap", "claim_swap"}),
         false,
         std::vector<StorageSpec>{{"Collection", {Blake2_128Concat}},
                                  {"Item", {Blake2_128Concat, Blake2_128Concat}},
                                  {"CollectionMetadataOf", {Blake2_128Concat}},
                                  {"ItemMetadataOf", {Blake2_128Concat, Blake2_128Concat}},
                                  {"ItemPriceOf", {Blake2_128Concat, Blake2_128Concat}},
                                  {"PendingSwapOf", {Blake2_128Concat, Blake2_128Concat}}}},
        {"SecurityBudget", 20, _positional({"claim_reward_page"}), false,
         _plain({"Active", "FirstEligibleEra", "EraBudgets", "EligibleValidatorPoints", "ClaimedPages", "ExpiredEras",
                 "EraLiability", "StakingPaidTotal", "AllocationPaused"})},
        {"ZuvoNelkAssetAllocator", 27, _positional({"create_collection", "mint_item"}), false,
         _plain({"SchemaVersion", "NextCollectionId", "NextItemId", "NextCollectionCreator"})},
    };
    // The order is kept in the metadata, and it is the order in which an extrinsic encodes its
    // extension data.
    b.signedExtensions = {"CheckNonZeroSender", "CheckSpecVersion", "CheckTxVersion", "CheckGenesis",
                          "CheckMortality",     "CheckNonce",       "CheckWeight",    "ChargeTransactionPayment"};
    return b;
}

// The reference points into `pallets`, so it must not be used after pallets are added or removed.
// An unknown name throws.
PalletSpec& MetadataBuilder::pallet(std::string_view name) {
    for (PalletSpec& p : pallets) {
        if (p.name == name) return p;
    }
    throw std::out_of_range("MetadataBuilder: no pallet " + std::string(name));
}

MetadataBuilder& MetadataBuilder::removePallet(std::string_view name) {
    // An unknown name changes nothing here, unlike in removeCall() and removeStorage(), which
    // throw when the pallet is absent.
    std::erase_if(pallets, [&](const PalletSpec& p) { return p.name == name; });
    return *this;
}

MetadataBuilder& MetadataBuilder::removeCall(std::string_view palletName, std::string_view call) {
    // value() throws for a pallet without calls, such as TransactionPayment. An unknown call name
    // changes nothing, and the remaining calls keep their indexes: without "mint", "transfer" in
    // Nfts is still 2.
    auto& calls = pallet(palletName).calls.value();
    std::erase_if(calls, [&](const CallSpec& c) { return c.name == call; });
    return *this;
}

MetadataBuilder& MetadataBuilder::removeStorage(std::string_view palletName, std::string_view entry) {
    auto& entries = pallet(palletName).storage.value();
    std::erase_if(entries, [&](const StorageSpec& s) { return s.name == entry; });
    return *this;
}

MetadataV14 MetadataBuilder::metadata() const {
    std::vector<PortableType> types;
    types.push_back(_type(kU32, {}, PrimitiveDef{Primitive::U32}));
    types.push_back(_type(kUnit, {}, TupleDef{}));
    // Types are appended in the order of their ids, so each id equals its position in `types`. In
    // the runtime above System's calls get 2, Balances' 3 and Session's 4, because
    // TransactionPayment has none and uses up no id.
    TypeId next = kFirstFree;

    std::vector<Pallet> built;
    for (const PalletSpec& spec : pallets) {
        Pallet p;
        p.name = spec.name;
        p.index = spec.index;
        if (spec.calls) {
            const std::vector<std::string> path{"zuvo_runtime", spec.name, "Call"};
            // As a composite the calls become fields, which carry the names but not the call
            // indexes.
            if (spec.callsAsComposite) {
                CompositeDef def;
                for (const CallSpec& c : *spec.calls) def.fields.push_back(Field{c.name, kU32, "u32", {}});
                types.push_back(_type(next, path, std::move(def)));
            } else {
                VariantDef def;
                for (const CallSpec& c : *spec.calls) {
                    def.variants.push_back(Variant{c.name, {Field{"value", kU32, "u32", {}}}, c.index, {}});
                }
                types.push_back(_type(next, path, std::move(def)));
            }
            // Exactly one type was appended above for this id; the two have to stay in step.
            p.callType = next++;
        }
        if (spec.storage) {
            PalletStorage storage;
            storage.prefix = spec.name;
            for (const StorageSpec& s : *spec.storage) {
                StorageEntry e;
                e.name = s.name;
                // A plain entry defaults to four zero bytes, the SCALE form of the u32 value 0. A
                // map entry is optional and gets a single u32 key type however many hashers it
                // has.
                if (s.hashers.empty()) {
                    e.modifier = StorageModifier::Default;
                    e.type = PlainStorage{kU32};
                    e.defaultValue = Bytes(4, 0);
                } else {
                    e.modifier = StorageModifier::Optional;
                    e.type = MapStorage{s.hashers, kU32, kU32};
                }
                storage.entries.push_back(std::move(e));
            }
            p.storage = std::move(storage);
        }
        built.push_back(std::move(p));
    }

    ExtrinsicInfo extrinsic;
    extrinsic.type = kUnit;
    extrinsic.version = 4;
    for (const std::string& name : signedExtensions) extrinsic.signedExtensions.push_back({name, kUnit, kUnit});
    return MetadataV14(std::move(types), std::move(built), std::move(extrinsic), kUnit);
}

Bytes MetadataBuilder::bytes(uint8_t version) const {
    return encodeMetadata(metadata(), version);
}

const Bytes& zuvoRuntimeMetadata() {
    // Encoded on first use and kept for the rest of the program, so the returned reference stays
    // valid.
    static const Bytes blob = MetadataBuilder::zuvoRuntime().bytes();
    return blob;
}

std::string zuvoRuntimeMetadataSha256() {
    return platform::hex::encodeBare(platform::crypto::sha256(zuvoRuntimeMetadata()));
}

namespace {

/// Bytes of the SCALE compact length prefix of `n`.
size_t _compactSize(size_t n) {
    // The limits are 63 for one byte and 16,383 for two. Four bytes reach up to 2^30 - 1, which
    // `n` must not exceed.
    if (n < (1u << 6)) return 1;
    if (n < (1u << 14)) return 2;
    return 4;
}

/// What one more line of `lineLength` characters adds to the encoding of `docs`.
size_t _growth(const std::vector<std::string>& docs, size_t lineLength) {
    // An 80-character line adds 82 bytes to an empty list, but 83 to one of 63 lines, whose count
    // then needs a second prefix byte.
    return _compactSize(lineLength) + lineLength + _compactSize(docs.size() + 1) - _compactSize(docs.size());
}

/// `length` characters of documentation text.
std::string _docText(size_t length) {
    static const std::string sentence = "Documentation of this item, in lines about as long as a runtime's usual line. ";
    std::string text;
    while (text.size() < length) text += sentence;
    // The text is plain ASCII, so characters and encoded bytes are the same number; the size sums
    // rely on that.
    text.resize(length);
    return text;
}

} // namespace

Bytes grownMetadata(const MetadataBuilder& builder, size_t length) {
    const MetadataV14 plain = builder.metadata();
    std::vector<PortableType> types = plain.types();
    std::vector<Pallet> pallets = plain.pallets();
    size_t size = encodeMetadata(plain).size();
    // The last line fills what is left exactly; a line of 64 or more characters has a two-byte
    // prefix, so at least 66 bytes (and one more when the count's prefix grows) must remain.
    constexpr size_t kLastLineRoom = 68;
    // Either the length is already right or there is room for the last line; the 67 lengths just
    // above `size` are refused.
    if (length != size && length < size + kLastLineRoom) {
        throw std::invalid_argument("grownMetadata: " + std::to_string(length) + " bytes cannot be reached from " +
                                    std::to_string(size));
    }
    if (length == size) return encodeMetadata(plain);

    // Every list of documentation lines, visited in turn.
    std::vector<std::vector<std::string>*> docs;
    // The pointers lead into `types` and `pallets`, so neither may gain or lose elements until the
    // padding is done. The list is never empty, since the registry has at least its two fixed
    // types.
    for (PortableType& type : types) {
        docs.push_back(&type.docs);
        if (auto* variants = std::get_if<VariantDef>(&type.def)) {
            for (Variant& v : variants->variants) docs.push_back(&v.docs);
        }
    }
    for (Pallet& pallet : pallets) {
        if (!pallet.storage) continue;
        for (StorageEntry& entry : pallet.storage->entries) docs.push_back(&entry.docs);
    }

    const std::string line = _docText(80);
    // Each turn gives one line to the next list, so the documentation spreads evenly over the
    // types, calls and storage entries.
    for (size_t i = 0;; i = (i + 1) % docs.size()) {
        const size_t growth = _growth(*docs[i], line.size());
        // Stops before a line that would leave fewer than 68 bytes. At most 151 can then remain,
        // which keeps the last line within a two-byte prefix.
        if (size + growth + kLastLineRoom > length) break;
        docs[i]->push_back(line);
        size += growth;
    }
    // One line of the length that ends the blob at `length`.
    std::vector<std::string>& last = *docs.front();
    // Takes off what the longer count prefix of this list costs. If 100 bytes are left and the
    // prefix does not grow, `rest` is 100 and the line gets 98 characters.
    const size_t rest = length - size - (_compactSize(last.size() + 1) - _compactSize(last.size()));
    last.push_back(_docText(rest - 2));  // rest >= 66: a prefix of two bytes

    Bytes grown = encodeMetadata(MetadataV14(std::move(types), std::move(pallets), plain.extrinsic(), plain.runtimeType()));
    // Checks the size arithmetic against the real encoder, so a change in the encoding shows up
    // here and not as a blob of the wrong length.
    if (grown.size() != length) {
        throw std::logic_error("grownMetadata: made " + std::to_string(grown.size()) + " bytes, not " +
                               std::to_string(length));
    }
    return grown;
}

} // namespace zuvo::testing::metadata
