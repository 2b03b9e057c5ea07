#pragma once

#include "generated/zuvo/engine/engine.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/json/json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zuvo::generated::testing {

inline scale::Bytes bytesOf(std::string_view hexText) {
    return platform::hex::decode(hexText);
}

/// `n` copies of `byte` as hex digits without a prefix.
inline std::string repeatHex(std::string_view byte, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += byte;
    return out;
}

/// `v` as `width` little-endian bytes, as hex digits without a prefix.
inline std::string littleEndianHex(uint64_t v, size_t width) {
    scale::Bytes bytes(width, 0);
    for (size_t i = 0; i < width && i < sizeof v; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return platform::hex::encodeBare(bytes);
}

inline std::string u32Hex(uint32_t v) {
    return littleEndianHex(v, 4);
}

/// A u128 below 2^64 as its 16 little-endian bytes.
inline std::string u128Hex(uint64_t v) {
    return littleEndianHex(v, 16);
}

/// `n` copies of `byte` as a compact JSON list of numbers.
inline std::string numbersJson(uint8_t byte, size_t n) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(byte);
    return out + "]";
}

/// The message of the error of our family that `f` throws; fails the test when it throws
/// nothing or something else.
template <class F>
std::string errorMessage(F&& f) {
    try {
        f();
    } catch (const platform::errors::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not one of our errors: " << e.what();
        return {};
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

/// Decodes `hexText` with `codec`, checks that the whole input was read, that the value
/// re-encodes to `expectedHex` (the input when empty) in exactly `sizeHint` bytes, and that a
/// second decode gives an equal value with an equal hash. Returns the value.
template <class T>
T expectRoundTrip(const engine::Codec<T>& codec, std::string_view hexText, std::string_view expectedHex = {}) {
    const scale::Bytes bytes = bytesOf(hexText);
    scale::ByteInput in(bytes);
    T value = codec.decode(in);
    EXPECT_TRUE(in.atEnd()) << hexText << ": " << in.remaining() << " bytes left";
    const scale::Bytes encoded = codec.encode(value);
    EXPECT_EQ(platform::hex::encode(encoded), platform::hex::encode(expectedHex.empty() ? bytes : bytesOf(expectedHex)));
    EXPECT_EQ(codec.sizeHint(value), encoded.size()) << hexText;
    const T again = codec.decode(bytes);
    EXPECT_TRUE(again == value) << hexText;
    EXPECT_EQ(codec.hashCode(again), codec.hashCode(value)) << hexText;
    return value;
}

inline std::string jsonText(const platform::json::Value& v) {
    return platform::json::toCompact(v);
}

} // namespace zuvo::generated::testing
