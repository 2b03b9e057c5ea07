#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

/// Runtime metadata in format V14: the portable type registry, the pallets, the extrinsic
/// description and the runtime type, as the node serves them.
namespace zuvo::platform::metadata {

using Bytes = std::vector<uint8_t>;
/// A type id of the portable registry.
using TypeId = uint32_t;

// Type registry -------------------------------------------------------------------------------

struct Field {
    std::optional<std::string> name;
    TypeId type = 0;
    std::optional<std::string> typeName;
    std::vector<std::string> docs;
};

struct Variant {
    std::string name;
    std::vector<Field> fields;
    uint8_t index = 0;
    std::vector<std::string> docs;
};

struct TypeParameter {
    std::string name;
    std::optional<TypeId> type;
};

enum class Primitive : uint8_t { Bool, Char, Str, U8, U16, U32, U64, U128, U256, I8, I16, I32, I64, I128, I256 };

struct CompositeDef {
    std::vector<Field> fields;
};
struct VariantDef {
    std::vector<Variant> variants;
};
struct SequenceDef {
    TypeId element = 0;
};
struct ArrayDef {
    uint32_t length = 0;
    TypeId element = 0;
};
struct TupleDef {
    std::vector<TypeId> elements;
};
struct PrimitiveDef {
    Primitive primitive = Primitive::Bool;
};
struct CompactDef {
    TypeId type = 0;
};
struct BitSequenceDef {
    TypeId storeType = 0;
    TypeId orderType = 0;
};

/// The definition of a type, in the order of its wire index (0 composite ... 7 bit sequence).
using TypeDef =
    std::variant<CompositeDef, VariantDef, SequenceDef, ArrayDef, TupleDef, PrimitiveDef, CompactDef, BitSequenceDef>;

struct PortableType {
    TypeId id = 0;
    std::vector<std::string> path;
    std::vector<TypeParameter> params;
    TypeDef def;
    std::vector<std::string> docs;
};

// Pallets -------------------------------------------------------------------------------------

enum class StorageHasher : uint8_t { Blake2_128, Blake2_256, Blake2_128Concat, Twox128, Twox256, Twox64Concat, Identity };
enum class StorageModifier : uint8_t { Optional, Default };

/// The hasher's name as the runtime spells it ("Blake2_128Concat").
std::string_view hasherName(StorageHasher hasher);
/// "Optional" or "Default".
std::string_view modifierName(StorageModifier modifier);

struct PlainStorage {
    TypeId value = 0;
};
struct MapStorage {
    std::vector<StorageHasher> hashers;
    TypeId key = 0;
    TypeId value = 0;
};

struct StorageEntry {
    std::string name;
    StorageModifier modifier = StorageModifier::Optional;
    std::variant<PlainStorage, MapStorage> type;
    Bytes defaultValue;
    std::vector<std::string> docs;

    bool isMap() const noexcept { return std::holds_alternative<MapStorage>(type); }
};

struct PalletStorage {
    std::string prefix;
    std::vector<StorageEntry> entries;
};

struct PalletConstant {
    std::string name;
    TypeId type = 0;
    Bytes value;
    std::vector<std::string> docs;
};

struct Pallet {
    std::string name;
    std::optional<PalletStorage> storage;
    std::optional<TypeId> callType;
    std::optional<TypeId> eventType;
    std::vector<PalletConstant> constants;
    std::optional<TypeId> errorType;
    uint8_t index = 0;
};

// Extrinsic -----------------------------------------------------------------------------------

struct SignedExtension {
    std::string identifier;
    TypeId type = 0;
    TypeId additionalSigned = 0;
};

struct ExtrinsicInfo {
    TypeId type = 0;
    uint8_t version = 0;
    std::vector<SignedExtension> signedExtensions;
};

// The whole -----------------------------------------------------------------------------------

/// Decoded V14 metadata with lookups into its type registry.
class MetadataV14 {
public:
    MetadataV14(std::vector<PortableType> types, std::vector<Pallet> pallets, ExtrinsicInfo extrinsic,
                TypeId runtimeType);

    /// The metadata format version (always 14 here).
    static constexpr uint8_t version() noexcept { return 14; }

    const std::vector<PortableType>& types() const noexcept { return _types; }
    const std::vector<Pallet>& pallets() const noexcept { return _pallets; }
    const ExtrinsicInfo& extrinsic() const noexcept { return _extrinsic; }
    TypeId runtimeType() const noexcept { return _runtimeType; }

    /// The type registered under `id`, or nullptr.
    const PortableType* type(TypeId id) const;
    /// The variants of type `id`, or nullptr when there is no such type or it is not a variant.
    const std::vector<Variant>* variants(TypeId id) const;
    /// The pallet of that name, or nullptr.
    const Pallet* pallet(std::string_view name) const;

private:
    std::vector<PortableType> _types;
    std::vector<Pallet> _pallets;
    ExtrinsicInfo _extrinsic;
    TypeId _runtimeType = 0;
    /// Type id to position, for registries whose ids are not their positions.
    std::unordered_map<TypeId, size_t> _typeIndex;
};

} // namespace zuvo::platform::metadata
