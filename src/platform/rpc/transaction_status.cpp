/*
 * Maps the node's status reports to a Kind. The name is kept as sent even when it is not in the
 * table, so an unfamiliar status can still be shown by its type.
 */
#include "platform/rpc/transaction_status.h"

#include <array>
#include <utility>

namespace zuvo::platform::rpc {
namespace {

using Kind = TransactionStatus::Kind;

constexpr std::array<std::pair<const char*, Kind>, 10> _names{{
    {"future", Kind::future},
    {"ready", Kind::ready},
    {"broadcast", Kind::broadcast},
    {"inBlock", Kind::inBlock},
    {"retracted", Kind::retracted},
    {"finalityTimeout", Kind::finalityTimeout},
    {"finalized", Kind::finalized},
    {"usurped", Kind::usurped},
    {"dropped", Kind::dropped},
    {"invalid", Kind::invalid},
}};

// The match is exact and case-sensitive; "Ready" would give unknown.
Kind _kindOf(const std::string& type) {
    for (const auto& [name, kind] : _names) {
        if (type == name) return kind;
    }
    return Kind::unknown;
}

} // namespace

std::optional<std::string> TransactionStatus::blockHash() const {
    switch (kind) {
    case Kind::inBlock:
    case Kind::retracted:
    case Kind::finalityTimeout:
    case Kind::finalized:
        // The payload is checked because it comes from the node: an inBlock whose value is not a
        // text gives no hash.
        if (value.isString()) return value.asString();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A text "ready" gives type "ready" and a null value, while {"inBlock": "0xab"} gives type
// "inBlock" and value "0xab".
TransactionStatus TransactionStatus::fromJson(const json::Value& result) {
    TransactionStatus status;
    if (result.isString()) {
        status.type = result.asString();
    } else if (result.isMap() && result.asMap().size() == 1) {
        const auto& [name, value] = *result.asMap().begin();
        status.type = name;
        status.value = value;
    } else {
        // An object with no or several members has no single name, so the status keeps its
        // defaults: kind unknown and an empty type.
        return status;
    }
    status.kind = _kindOf(status.type);
    return status;
}

} // namespace zuvo::platform::rpc
