#pragma once

#include "platform/errors/errors.h"
#include "platform/metadata/metadata_v14.h"

#include <cstdint>
#include <span>

namespace zuvo::platform::metadata {

/// Prefixed runtime metadata of a format version other than 14. Its message is
/// "metadata V<n> is unsupported; expected V14.".
class UnsupportedMetadataVersion : public errors::FormatError {
public:
    explicit UnsupportedMetadataVersion(uint8_t version);
    uint8_t version() const noexcept { return _version; }

private:
    uint8_t _version;
};

/// Decoder of prefixed runtime metadata: the magic "meta", the version byte, then the V14 body.
/// Every read is bounds-checked: input that ends early is a RangeError, a wrong magic, an unknown
/// enum index or bytes left after the body a FormatError, any version but 14 an
/// UnsupportedMetadataVersion. The input is never modified and nothing refers into it afterwards.
class MetadataDecoder {
public:
    /// The magic bytes "meta" (0x6d 0x65 0x74 0x61).
    static constexpr uint32_t kMagic = 0x6174656d;

    /// The version byte after the magic; checks the magic.
    static uint8_t readVersion(std::span<const uint8_t> bytes);
    /// The whole prefixed V14 metadata.
    static MetadataV14 decode(std::span<const uint8_t> bytes);
};

} // namespace zuvo::platform::metadata
