/*
 * Prepares extrinsics for fee queries and reads the numbers in the replies. On the way out, a
 * signed extrinsic is checked against one fixed layout and its signature is overwritten. On the
 * way back, a JSON value is first turned into text and then parsed at arbitrary size, so large
 * amounts lose no digits. The fee functions give none for a missing or unreadable fee, whereas the
 * general integer reader throws.
 */
#include "chain/fee_query.h"

#include "platform/errors/errors.h"
#include "platform/scale/scale.h"

#include <string_view>

namespace zuvo::chain {

namespace json = platform::json;
namespace scale = platform::scale;

namespace {

constexpr uint8_t kSignedV4 = 0x84;
constexpr uint8_t kAddressId = 0x00;
constexpr uint8_t kSignatureSr25519 = 0x01;
constexpr size_t kPublicKeyLength = 32;

int _digit(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // A hex letter in decimal text fails here: 'a' gives 10, which is not below base 10.
    return d < base ? d : -1;
}

/// An optional sign, then at least one digit of `base`; none otherwise.
std::optional<BigInt> _parseInteger(std::string_view text, int base) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Checked after the sign is removed, so a lone "-" is no number either.
    if (text.empty()) return std::nullopt;
    BigInt value = 0;
    for (char c : text) {
        const int d = _digit(c, base);
        if (d < 0) return std::nullopt;
        // "1f" in base 16 goes from 1 to 1 * 16 + 15 = 31.
        value = value * base + d;
    }
    return negative ? BigInt(-value) : value;
}

} // namespace

platform::keys::Signature placeholderSignature() {
    return platform::keys::Signature{};
}

std::optional<std::vector<uint8_t>> withPlaceholderSignature(std::span<const uint8_t> signedExtrinsic) {
    size_t bodyStart = 0;
    try {
        scale::ByteInput in(signedExtrinsic);
        const size_t length = scale::readCompactLength(in);
        // The prefix must count exactly the bytes that follow it; truncated input and trailing
        // bytes are both turned away.
        if (length != in.remaining()) return std::nullopt;
        bodyStart = in.position();
    } catch (const platform::errors::Error&) {
        return std::nullopt;
    }
    // Version byte, address kind, 32 key bytes and signature kind come first, 35 bytes in all.
    // After a two-byte length prefix the signature therefore starts at offset 37.
    const size_t signatureStart = bodyStart + 2 + kPublicKeyLength + 1;
    const auto placeholder = placeholderSignature();
    // This size check must stay ahead of the layout checks, which index up to signatureStart - 1,
    // and of the copy, which writes the whole placeholder.
    if (signedExtrinsic.size() < signatureStart + placeholder.size()) return std::nullopt;
    if (signedExtrinsic[bodyStart] != kSignedV4 || signedExtrinsic[bodyStart + 1] != kAddressId ||
        signedExtrinsic[signatureStart - 1] != kSignatureSr25519) {
        return std::nullopt;
    }
    std::vector<uint8_t> copy(signedExtrinsic.begin(), signedExtrinsic.end());
    std::copy(placeholder.begin(), placeholder.end(), copy.begin() + static_cast<std::ptrdiff_t>(signatureStart));
    return copy;
}

BigInt rpcInteger(const json::Value* value) {
    // A null pointer becomes empty text and so ends in the same error as an empty string.
    const std::string text = value == nullptr ? std::string() : jsonTextForm(*value);
    std::string_view digits(text);
    int base = 10;
    if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty()) throw platform::errors::StateError("Invalid RPC integer.");
    BigInt parsed = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // Signs and decimal points end here too, so "-5" and "1000.0" are refused.
        if (d < 0) throw platform::errors::StateError("Invalid RPC integer.");
        parsed = parsed * base + d;
    }
    return parsed;
}

std::string jsonTextForm(const json::Value& value) {
    switch (value.kind()) {
    case json::Value::Kind::String: return value.asString();
    case json::Value::Kind::Int: return std::to_string(value.asInt());
    case json::Value::Kind::BigInt: return value.asBigInt().str();
    case json::Value::Kind::Double: {
        // A real number always shows as one ("1000.0"), so it never reads as an integer fee.
        std::string text = json::toCompact(value);
        // 1000 becomes "1000.0", while "1e21" already reads as a real number. The 'n' keeps the
        // suffix off words such as "null" or "inf".
        if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
        return text;
    }
    default: return json::toCompact(value);
    }
}

std::optional<std::string> partialFeeText(const json::Value& result) {
    if (!result.isMap()) return std::nullopt;
    const json::Value* fee = result.find("partialFee");
    if (fee == nullptr) return std::nullopt;
    return jsonTextForm(*fee);
}

std::optional<BigInt> parseFee(std::string_view text) {
    std::string_view digits(text);
    int base = 10;
    if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        base = 16;
    }
    // The sign is read after the prefix: "0x-5" parses as -5 and is then refused as negative,
    // while "-0x5" is taken as decimal and gives none at the 'x'.
    std::optional<BigInt> parsed = _parseInteger(digits, base);
    if (parsed && *parsed < 0) {
        throw platform::errors::StateError("The node reported a negative fee (" + std::string(text) + ").");
    }
    return parsed;
}

std::optional<BigInt> partialFeeOf(const json::Value& result) {
    const auto text = partialFeeText(result);
    // A negative fee still throws through here; none covers just the absent or unreadable one.
    return text ? parseFee(*text) : std::nullopt;
}

} // namespace zuvo::chain
