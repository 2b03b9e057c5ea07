#pragma once

#include "chain/phase6b/transaction_lifecycle.h"
#include "platform/errors/errors.h"

#include <string>
#include <string_view>
#include <vector>

namespace zuvo::chain::phase6b {

/// A journal text that is not JSON at all (a FormatError of its own kind, so that a broken text
/// can be told from a well-formed document whose content is refused).
class JournalSyntaxError : public platform::errors::FormatError {
public:
    using FormatError::FormatError;
};

/// The journal document: {"schemaVersion": 4, "records": [...]} as compact JSON text.
class TransactionLifecycleCodec {
public:
    /// The records in the order given.
    static std::string encode(const std::vector<TransactionLifecycleRecord>& records);
    /// The records in document order. A document of another schema than 1 to 4 is the
    /// FormatError "Unsupported lifecycle journal schema."; text that is not JSON a
    /// JournalSyntaxError; a record that cannot be read fails with its own error.
    static std::vector<TransactionLifecycleRecord> decode(std::string_view text);
};

} // namespace zuvo::chain::phase6b
