#pragma once

#include "platform/metadata/metadata_v14.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::testing::metadata {

/// One call of a pallet: its variant name and index.
struct CallSpec {
    std::string name;
    uint8_t index = 0;
};

/// What the builder makes of one pallet. Storage entries are plain u32 values unless a hasher
/// is given, which makes a map keyed by u32.
struct StorageSpec {
    std::string name;
    std::vector<platform::metadata::StorageHasher> hashers;
};

struct PalletSpec {
    std::string name;
    uint8_t index = 0;
    /// No value: the pallet has no calls.
    std::optional<std::vector<CallSpec>> calls;
    /// Encode the calls as a composite type instead of a variant (a malformed runtime).
    bool callsAsComposite = false;
    /// No value: the pallet has no storage.
    std::optional<std::vector<StorageSpec>> storage;
};

/// Builds valid V14 metadata from a plain description of its pallets, for tests and the test
/// node. Tests edit the description (drop a call, a storage entry or a pallet) to make the
/// metadata a check must refuse.
class MetadataBuilder {
public:
    std::vector<PalletSpec> pallets;
    std::vector<std::string> signedExtensions;

    /// The runtime the wallet is built for: every required call and storage entry, in runtime
    /// pallet order, and the standard signed extensions.
    static MetadataBuilder zuvoRuntime();

    /// The pallet of that name; a missing one is a test error (std::out_of_range).
    PalletSpec& pallet(std::string_view name);
    MetadataBuilder& removePallet(std::string_view name);
    MetadataBuilder& removeCall(std::string_view pallet, std::string_view call);
    MetadataBuilder& removeStorage(std::string_view pallet, std::string_view entry);

    platform::metadata::MetadataV14 metadata() const;
    /// The prefixed blob ("meta", version byte, body) as a node serves it.
    platform::metadata::Bytes bytes(uint8_t version = 14) const;
};

/// The blob the test node serves by default, and its SHA-256 as 64 lower-case hex digits (the
/// value tests inject as the pinned metadata digest).
const platform::metadata::Bytes& zuvoRuntimeMetadata();
std::string zuvoRuntimeMetadataSha256();

/// The blob of `builder` grown to exactly `length` bytes with documentation lines on its call
/// variants, storage entries and types. Documentation is all it adds: the blob decodes to the
/// same pallets, calls, storage entries and extensions, so a wallet that pins the grown blob's
/// digest accepts it as this runtime's metadata. For measuring the wallet with metadata of a
/// real runtime's size (a real runtime's metadata is mostly types and documentation). A length
/// below the plain blob's is a test error (std::invalid_argument).
platform::metadata::Bytes grownMetadata(const MetadataBuilder& builder, size_t length);

} // namespace zuvo::testing::metadata
