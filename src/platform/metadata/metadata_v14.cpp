/*
 * Holds decoded metadata and answers lookups into it. The constructor settles once how type ids
 * are found: by position when every id equals its place in the list, otherwise through _typeIndex.
 * type() follows that choice and variants() builds on type(). The pointers they and pallet()
 * return lead into the object's own vectors, so they must not outlive it.
 */
#include "platform/metadata/metadata_v14.h"

#include "platform/errors/errors.h"

namespace zuvo::platform::metadata {

std::string_view hasherName(StorageHasher hasher) {
    switch (hasher) {
    case StorageHasher::Blake2_128: return "Blake2_128";
    case StorageHasher::Blake2_256: return "Blake2_256";
    case StorageHasher::Blake2_128Concat: return "Blake2_128Concat";
    case StorageHasher::Twox128: return "Twox128";
    case StorageHasher::Twox256: return "Twox256";
    case StorageHasher::Twox64Concat: return "Twox64Concat";
    case StorageHasher::Identity: return "Identity";
    }
    return "";
}

std::string_view modifierName(StorageModifier modifier) {
    return modifier == StorageModifier::Optional ? "Optional" : "Default";
}

MetadataV14::MetadataV14(std::vector<PortableType> types, std::vector<Pallet> pallets, ExtrinsicInfo extrinsic,
                         TypeId runtimeType)
    : _types(std::move(types)), _pallets(std::move(pallets)), _extrinsic(std::move(extrinsic)),
      _runtimeType(runtimeType) {
    bool sequential = true;
    for (size_t i = 0; i < _types.size(); ++i) {
        if (_types[i].id != i) {
            sequential = false;
            break;
        }
    }
    // An empty _typeIndex is what tells type() to use positions. Ids 0, 1, 2 stop here; ids 0, 1,
    // 5 go on and map 5 to position 2. An empty registry also stops here, and every lookup then
    // gives nullptr.
    if (sequential) return;
    _typeIndex.reserve(_types.size());
    for (size_t i = 0; i < _types.size(); ++i) {
        // emplace leaves an existing key alone and reports false, which exposes a duplicate.
        // Sequential ids cannot repeat, so they need no such check.
        if (!_typeIndex.emplace(_types[i].id, i).second) {
            throw errors::FormatError("Metadata type id " + std::to_string(_types[i].id) + " is registered twice");
        }
    }
}

const PortableType* MetadataV14::type(TypeId id) const {
    if (_typeIndex.empty()) return id < _types.size() ? &_types[id] : nullptr;
    const auto it = _typeIndex.find(id);
    return it == _typeIndex.end() ? nullptr : &_types[it->second];
}

const std::vector<Variant>* MetadataV14::variants(TypeId id) const {
    const PortableType* t = type(id);
    if (t == nullptr) return nullptr;
    const auto* def = std::get_if<VariantDef>(&t->def);
    return def == nullptr ? nullptr : &def->variants;
}

// A linear search for an exact, case-sensitive match; the first one wins.
const Pallet* MetadataV14::pallet(std::string_view name) const {
    for (const Pallet& p : _pallets) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

} // namespace zuvo::platform::metadata
