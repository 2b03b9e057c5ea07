// Journal text: any text either decodes or throws one of our errors; decoded records encode to a
// document that decodes to the same records and encodes to the same text again.
#include "chain/phase6b/transaction_lifecycle_codec.h"
#include "platform/errors/errors.h"

#include <cstdlib>
#include <string_view>

using namespace zuvo::chain::phase6b;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Deeper nesting than a journal can hold only measures the stack.
    if (size > 16 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<TransactionLifecycleRecord> records;
    try {
        records = TransactionLifecycleCodec::decode(text);
    } catch (const zuvo::platform::errors::Error&) {
        return 0;
    }
    const std::string encoded = TransactionLifecycleCodec::encode(records);
    const auto again = TransactionLifecycleCodec::decode(encoded);
    if (again != records || TransactionLifecycleCodec::encode(again) != encoded) std::abort();
    return 0;
}
