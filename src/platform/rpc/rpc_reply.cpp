/*
 * Turns decoded JSON-RPC replies into values and errors. A reply becomes either a result or an
 * RpcError, and callers that need the result go through resultOrThrow, which converts the error
 * into an RpcCallError.
 */
#include "platform/rpc/rpc_reply.h"

namespace zuvo::platform::rpc {

std::string RpcError::text() const {
    std::string out = message;
    // The node's reason travels in "data" (for 1010 "Invalid Transaction": "Transaction is outdated").
    if (!data.isNull()) out += ": " + (data.isString() ? data.asString() : json::toCompact(data));
    return out + " (code " + std::to_string(code) + ")";
}

RpcError RpcError::fromJson(const json::Value& error) {
    RpcError out;
    // A code that is missing or not an integer leaves 0.
    if (const auto* code = error.find("code"); code && code->isInt()) out.code = code->asInt();
    if (const auto* message = error.find("message"); message && message->isString()) {
        out.message = message->asString();
    } else {
        // An error of {"code":5} therefore gets its own JSON as the message, and text() gives
        // {"code":5} (code 5).
        out.message = json::toCompact(error);
    }
    if (const auto* data = error.find("data")) out.data = *data;
    return out;
}

const json::Value& RpcReply::resultOrThrow(std::string_view method) const {
    // The returned reference points into this reply, so the reply must outlive its use.
    if (error) throw RpcCallError(method, *error);
    return result;
}

RpcReply RpcReply::fromMessage(const json::Map& message) {
    return fromMessage(json::Map(message));
}

RpcReply RpcReply::fromMessage(json::Map&& message) {
    RpcReply reply;
    // An "error" of null counts as no error, so the result is read. When a real error is present,
    // any result beside it is ignored.
    if (const auto* error = message.find("error"); error && !error->isNull()) {
        reply.error = RpcError::fromJson(*error);
        return reply;
    }
    if (auto* result = message.find("result")) reply.result = std::move(*result);
    return reply;
}

// The base class is initialised before _error, so the text is built before the error is moved
// from.
RpcCallError::RpcCallError(std::string_view method, RpcError error)
    : errors::GeneralError(std::string(method) + " failed: " + error.text()), _error(std::move(error)) {}

SubmissionOutcomeUnknownError::SubmissionOutcomeUnknownError(std::string_view method)
    : errors::StateError("The connection to the node was lost while " + std::string(method) +
                         " was pending, so the transaction's outcome is unknown. It was not sent again. "
                         "Check the account balance and recent transactions before trying again.") {}

ReplyTooLargeError::ReplyTooLargeError(std::string_view method, int64_t limit)
    : errors::StateError("The node's reply to " + std::string(method) + " is larger than the message limit of " +
                         std::to_string(limit) + " bytes; the request was not sent again.") {}

} // namespace zuvo::platform::rpc
