#pragma once

#include "platform/metadata/metadata_v14.h"

#include <cstdint>

namespace zuvo::testing::metadata {

/// The prefixed wire form of V14 metadata: "meta", the version byte, then the body. With a
/// version other than 14 the same body follows that byte, which is how tests make metadata
/// the decoder must refuse.
platform::metadata::Bytes encodeMetadata(const platform::metadata::MetadataV14& metadata, uint8_t version = 14);

} // namespace zuvo::testing::metadata
