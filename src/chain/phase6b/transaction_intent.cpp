/*
 * Derives an operation's identity: the arguments are redacted first, then the four parts become
 * canonical text whose hash is the key. Operations that differ only in values replaced by the
 * marker therefore share a key.
 */
#include "chain/phase6b/transaction_intent.h"

#include "chain/phase6b/redaction.h"

#include <cstdio>

namespace zuvo::chain::phase6b {

TransactionIntent::TransactionIntent(std::string pallet, std::string call, const json::Map& arguments,
                                     std::string signer)
    : _pallet(std::move(pallet)), _call(std::move(call)), _arguments(_safeMap(arguments)), _signer(std::move(signer)) {
    // Sixteen hex digits and the terminating zero.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(fnv1a64(canonicalText())));
    _key = std::string("zuvo-intent-v1:") + digits;
}

std::string TransactionIntent::canonicalText() const {
    return canonicalJson(json::Map{{"pallet", _pallet}, {"call", _call}, {"arguments", _arguments}, {"signer", _signer}});
}

} // namespace zuvo::chain::phase6b
