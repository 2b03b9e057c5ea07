// Metadata decoding: any bytes either decode or throw one of our errors, and what decodes
// writes out to a blob that decodes to the same model again.
#include "platform/errors/errors.h"
#include "platform/metadata/metadata_decoder.h"
#include "support/metadata/metadata_encoder.h"

#include <cstdlib>

using namespace zuvo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const metadata::MetadataV14 m = metadata::MetadataDecoder::decode({data, size});
        const metadata::Bytes once = zuvo::testing::metadata::encodeMetadata(m);
        const metadata::Bytes twice = zuvo::testing::metadata::encodeMetadata(metadata::MetadataDecoder::decode(once));
        if (once != twice) std::abort();
    } catch (const errors::Error&) {
    }
    return 0;
}
