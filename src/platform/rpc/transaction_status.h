#pragma once

#include "platform/json/json.h"

#include <optional>
#include <string>

namespace zuvo::platform::rpc {

/// One status report of a watched transaction ("author_extrinsicUpdate"). The node sends either
/// a bare name ("ready") or an object with one member ({"inBlock": "0x…"}).
struct TransactionStatus {
    enum class Kind { future, ready, broadcast, inBlock, retracted, finalityTimeout, finalized, usurped, dropped, invalid, unknown };

    Kind kind = Kind::unknown;
    /// The node's own name of the status, as sent ("inBlock", "finalityTimeout").
    std::string type;
    /// The status's payload: a block hash, an extrinsic hash (usurped), the peers (broadcast), or null.
    json::Value value;

    /// The block hash of inBlock, retracted, finalityTimeout and finalized; none for the others.
    std::optional<std::string> blockHash() const;

    /// Maps a notice's result; a shape the wallet does not know gives kind unknown (never fails).
    static TransactionStatus fromJson(const json::Value& result);
};

} // namespace zuvo::platform::rpc
