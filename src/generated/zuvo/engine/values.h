#pragma once

#include "platform/json/json.h"
#include "platform/json/writer.h"
#include "platform/scale/scale.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace zuvo::generated {
// Every generated namespace sees the platform layers under short names.
namespace scale = ::zuvo::platform::scale;
namespace json = ::zuvo::platform::json;
} // namespace zuvo::generated

/// The value kinds that generated types are made of, beside the platform integers, bool,
/// std::vector and std::optional.
namespace zuvo::generated::engine {

using BigInt = scale::BigInt;
using Bytes = scale::Bytes;
using Empty = scale::Empty;

/// Selects a type's codec hooks without conversions.
template <class T>
struct Tag {};

/// A non-negative integer held at arbitrary precision; `Form` picks its SCALE encoding.
/// Values outside the form's range are refused when encoded.
template <class Form>
struct BigUnsigned {
    BigInt value;

    BigUnsigned() = default;
    BigUnsigned(BigInt v) : value(std::move(v)) {}
    template <std::integral I>
    BigUnsigned(I v) : value(v) {}

    operator const BigInt&() const noexcept { return value; }
    bool operator==(const BigUnsigned&) const = default;
};

struct U64Form {};
struct U128Form {};
struct CompactForm {};

/// u64: 8 bytes little-endian.
using U64 = BigUnsigned<U64Form>;
/// u128: 16 bytes little-endian.
using U128 = BigUnsigned<U128Form>;
/// Compact<T> of any T: the SCALE compact form.
using Compact = BigUnsigned<CompactForm>;

/// [u8; N]: a byte array meant to hold exactly N bytes (N zero bytes by default). Another
/// length is refused when encoded.
template <size_t N>
struct FixedBytes {
    static constexpr size_t size = N;
    Bytes bytes = Bytes(N, 0);

    FixedBytes() = default;
    FixedBytes(Bytes b) : bytes(std::move(b)) {}
    FixedBytes(const std::array<uint8_t, N>& b) : bytes(b.begin(), b.end()) {}

    bool operator==(const FixedBytes&) const = default;
};

/// Result<(), E>: Ok, or Err holding an E. On the wire one byte 0, or 1 followed by the E.
template <class E>
struct UnitResult {
    static constexpr bool isUnitResult = true;
    using Error = E;

    /// None for Ok.
    std::optional<E> error;

    static UnitResult ok() { return {}; }
    static UnitResult err(E e) { return UnitResult{std::move(e)}; }
    bool isOk() const noexcept { return !error.has_value(); }
    bool operator==(const UnitResult&) const = default;
};

/// A field of type T whose JSON form is given by `Form::toJson(const T&)` instead of T's own;
/// its encoding, equality and hash are T's. T must be a class type (an option, list, pair...).
template <class T, class Form>
struct JsonAs : T {
    static constexpr bool isJsonAs = true;
    using Base = T;
    using JsonForm = Form;

    using T::T;
    using T::operator=;
    JsonAs() = default;
    JsonAs(const T& v) : T(v) {}
    JsonAs(T&& v) : T(std::move(v)) {}

    const T& base() const noexcept { return *this; }
    friend bool operator==(const JsonAs& a, const JsonAs& b) { return a.base() == b.base(); }
};

} // namespace zuvo::generated::engine
