// Byte input and compact decoding: any bytes either decode or throw one of our errors, and a
// decoded compact re-encodes to a form that decodes to the same value.
#include "platform/errors/errors.h"
#include "platform/scale/scale.h"

#include <cstdlib>

using namespace zuvo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scale::ByteInput in({data, size});
    try {
        while (!in.atEnd()) {
            const uint8_t mode = in.readByte() % 4;
            if (mode == 0) {
                const scale::BigInt v = scale::readCompact(in);
                scale::ByteOutput out;
                scale::writeCompact(out, v);
                if (out.size() != scale::compactSize(v)) std::abort();
                scale::ByteInput again(out.bytes());
                if (scale::readCompact(again) != v || !again.atEnd()) std::abort();
            } else if (mode == 1) {
                (void)scale::readByteSequence(in);
            } else if (mode == 2) {
                (void)scale::readSequence<uint32_t>(in, [](scale::ByteInput& i) { return scale::readU32(i); }, 4);
            } else {
                (void)scale::readU128(in);
                (void)scale::readBool(in);
            }
        }
    } catch (const errors::Error&) {
    }
    return 0;
}
