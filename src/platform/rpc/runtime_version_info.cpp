/*
 * Reads the runtime version object with two levels of strictness. Descriptive members fall back to
 * an empty text or 0, while the two numbers used for signing must be valid or the whole read
 * throws.
 */
#include "platform/rpc/runtime_version_info.h"

#include "platform/errors/errors.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace zuvo::platform::rpc {
namespace {

std::string _text(const json::Map& map, std::string_view key) {
    const auto* value = map.find(key);
    return value && value->isString() ? value->asString() : std::string();
}

// Lenient read: a missing, non-integer, negative or too large number gives 0. For example
// 4294967295 is kept, but 4294967296 gives 0.
uint32_t _u32(const json::Map& map, std::string_view key) {
    const auto* value = map.find(key);
    if (!value || !value->isInt()) return 0;
    const int64_t n = value->asInt();
    if (n < 0 || n > std::numeric_limits<uint32_t>::max()) return 0;
    return static_cast<uint32_t>(n);
}

/// A version number the payload is signed with: a JSON integer, or its text form (decimal, or hex
/// after "0x"), within u32. Anything else is a format error naming the member: the wallet never
/// signs with a number the node did not send.
uint32_t _signedU32(const json::Map& map, std::string_view key) {
    const auto* value = map.find(key);
    std::optional<json::BigInt> n;
    if (value && value->isInteger()) {
        n = value->asBigInt();
    } else if (value && value->isString()) {
        std::string_view digits(value->asString());
        int base = 10;
        if (digits.starts_with("0x")) {
            digits.remove_prefix(2);
            base = 16;
        }
        // Ten digits hold the largest decimal u32, 4294967295. Even ten hex digits are only 40
        // bits, so the uint64_t cannot overflow; the range check below rejects what exceeds u32.
        if (!digits.empty() && digits.size() <= 10) {
            uint64_t parsed = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed, base);
            // The end check demands that every character was used: "0x10" gives 16, while "12a"
            // stops at "a" and leaves n empty.
            if (ec == std::errc() && end == digits.data() + digits.size()) n = json::BigInt(parsed);
        }
    }
    // One check covers the absent, unparsable, negative and oversized cases, so the cast below
    // loses nothing.
    if (!n || *n < 0 || *n > std::numeric_limits<uint32_t>::max()) {
        throw errors::FormatError("state_getRuntimeVersion: " + std::string(key) +
                                  " is missing or not an unsigned 32-bit integer.");
    }
    return static_cast<uint32_t>(*n);
}

} // namespace

RuntimeVersionInfo RuntimeVersionInfo::fromJson(const json::Value& result) {
    if (!result.isMap()) throw errors::StateError("state_getRuntimeVersion returned an invalid response.");
    const auto& map = result.asMap();
    RuntimeVersionInfo info;
    info.specName = _text(map, "specName");
    info.implName = _text(map, "implName");
    info.authoringVersion = _u32(map, "authoringVersion");
    info.specVersion = _signedU32(map, "specVersion");
    info.implVersion = _u32(map, "implVersion");
    info.transactionVersion = _signedU32(map, "transactionVersion");
    info.stateVersion = _u32(map, "stateVersion");
    info.raw = map;
    return info;
}

} // namespace zuvo::platform::rpc
