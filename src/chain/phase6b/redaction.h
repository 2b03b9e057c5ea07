#pragma once

#include "platform/json/json.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

/// The one redaction step of everything the reviewed-operation pipeline keeps or shows about an
/// operation (argument summaries, event fields, post-state details, error texts), and the
/// canonical JSON text and FNV-1a hash its intent keys are made of.
namespace zuvo::chain::phase6b {

namespace json = platform::json;

/// What a redacted value becomes.
inline constexpr std::string_view kRedactedMarker = "[REDACTED]";

/// A copy of `map` in its own member order, in which every value under a sensitive key is the
/// marker and every other value has passed _safeValue under its own key.
json::Map _safeMap(const json::Map& map);

/// The redacted form of one value found under `key`: texts that hold a secret label, have the
/// shape of a recovery phrase, carry credentials in a URI, or are hex key material under a key
/// that is not public context become the marker; arbitrary-precision integers become decimal
/// text; maps and lists are redacted throughout.
json::Value _safeValue(const json::Value& value, std::string_view key);

/// An error's text form on one line (each run of line breaks one space, trimmed), cut to 200
/// UTF-16 code units and "..." when longer. The cut never tears a character, and bytes that are
/// not UTF-8 read as U+FFFD, so the text can always be written and read back as JSON.
std::string _safeErrorText(std::string_view errorText);
std::string _safeErrorText(const std::exception& error);
std::string _safeErrorText(const std::exception_ptr& error);

/// The first conversion of an event's field value: a map keeps its members, anything else
/// becomes {"value": it}; arbitrary-precision integers become decimal text throughout.
json::Map _safeFields(const json::Value& value);

/// The canonical JSON text: map members sorted by their keys' UTF-16 code units, no white space,
/// arbitrary-precision integers as strings, only the quotation mark, the reverse solidus and the
/// control characters escaped.
std::string canonicalJson(const json::Value& value);

/// FNV-1a 64-bit hash of the bytes of `bytes`.
uint64_t fnv1a64(std::string_view bytes);

/// The text with its ASCII capitals lower-cased; every other byte as it is.
std::string asciiLower(std::string_view text);

} // namespace zuvo::chain::phase6b
