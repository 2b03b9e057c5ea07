#pragma once

#include "platform/errors/errors.h"
#include "platform/json/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::platform::rpc {

/// The error member of a JSON-RPC reply.
struct RpcError {
    int64_t code = 0;
    std::string message;
    json::Value data;

    /// The node's message, its data when present (a text as it stands, anything else as compact
    /// JSON), then its code: "Invalid Transaction: Transaction is outdated (code 1010)".
    std::string text() const;
    /// Reads an "error" member; any shape is accepted (a missing message reads as the member's JSON).
    static RpcError fromJson(const json::Value& error);
};

/// One JSON-RPC reply: its result, or an error returned apart from it. A null result is a valid
/// result ("no value"), not an error.
struct RpcReply {
    json::Value result;
    std::optional<RpcError> error;

    bool hasError() const noexcept { return error.has_value(); }

    /// The result; an error reply throws RpcCallError with the node's text.
    const json::Value& resultOrThrow(std::string_view method) const;

    /// The reply carried by a decoded reply object ({"id", "result"} or {"id", "error"}).
    static RpcReply fromMessage(const json::Map& message);
    /// The same, with the result moved out of the object (it can be a whole runtime's metadata).
    static RpcReply fromMessage(json::Map&& message);
};

/// A call whose reply carried an error, raised where a caller needs the result:
/// "Exception: " + method + " failed: " + the node's text.
class RpcCallError : public errors::GeneralError {
public:
    RpcCallError(std::string_view method, RpcError error);
    const RpcError& error() const noexcept { return _error; }

private:
    RpcError _error;
};

/// A transaction submission that was on the wire when the connection dropped. It is never sent
/// again, since a second copy could be paid twice; whether the first one reached the node is
/// unknown.
class SubmissionOutcomeUnknownError : public errors::StateError {
public:
    explicit SubmissionOutcomeUnknownError(std::string_view method);
};

/// A reply larger than the client's message limit. The request is not sent again: the node
/// would send the same reply. Over a WebSocket the oversized reply cannot be told apart from the
/// others then on the wire, so every request then waiting for its reply fails this way.
class ReplyTooLargeError : public errors::StateError {
public:
    ReplyTooLargeError(std::string_view method, int64_t limit);
};

/// A request that ended because its client was closed.
class ClientClosedError : public errors::StateError {
public:
    ClientClosedError() : errors::StateError("The connection to the node was closed.") {}
};

} // namespace zuvo::platform::rpc
