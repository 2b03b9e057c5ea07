#pragma once

#include "generated/zuvo/engine/c_like_enum.h"
#include "generated/zuvo/engine/errors.h"
#include "generated/zuvo/engine/values.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// The generic codec: SCALE decoding and encoding, exact sizes, JSON forms and hash codes of
/// every value kind. Structs and data enums reach it through their codec hooks (declared by
/// ZUVO_STRUCT / ZUVO_ENUM, defined once by ZUVO_DEFINE_CODEC in the type's source file), so
/// that a type's walk over its fields is compiled in one translation unit only.
namespace zuvo::generated::engine {

/// Folds a hash into a seed.
constexpr size_t hashCombine(size_t seed, size_t h) noexcept {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

namespace detail {

template <class T>
inline constexpr bool dependentFalse = false;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsFixedBytes : std::false_type {};
template <size_t N>
struct IsFixedBytes<FixedBytes<N>> : std::true_type {};

template <class T>
concept JsonAsKind = requires { T::isJsonAs; };
template <class T>
concept PairKind = requires(const T& p) {
    T::isTuple2;
    p.value0;
    p.value1;
};
template <class T>
concept UnitResultKind = requires { T::isUnitResult; };
template <class T>
concept PlatformInteger = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>;
template <class T>
concept BigKind = std::is_same_v<T, U64> || std::is_same_v<T, U128> || std::is_same_v<T, Compact>;

/// A struct or data enum with codec hooks.
template <class T>
concept Hooked = requires(const T& v, scale::ByteInput& in, scale::ByteOutput& out) {
    { zuvoDecode(Tag<T>{}, in) } -> std::same_as<T>;
    zuvoEncodeTo(Tag<T>{}, v, out);
    { zuvoSizeHint(Tag<T>{}, v) } -> std::same_as<size_t>;
    zuvoWriteJson(Tag<T>{}, v, std::declval<json::Sink&>());
    { zuvoHashCode(Tag<T>{}, v) } -> std::same_as<size_t>;
};

/// The fewest bytes a value of T takes: bounds the element count of a sequence by the input
/// left. Composite types count as one byte.
template <class T>
constexpr size_t minEncodedSize() {
    if constexpr (JsonAsKind<T>) return minEncodedSize<typename T::Base>();
    else if constexpr (PlatformInteger<T>) return sizeof(T);
    else if constexpr (std::is_same_v<T, U64>) return 8;
    else if constexpr (std::is_same_v<T, U128>) return 16;
    else if constexpr (IsFixedBytes<T>::value) return T::size == 0 ? 1 : T::size;
    else if constexpr (PairKind<T>) return std::max<size_t>(1, minEncodedSize<decltype(T::value0)>() + minEncodedSize<decltype(T::value1)>());
    else return 1;
}

/// Keeps an untrusted count from reserving more than a modest buffer up front.
inline constexpr size_t kReserveLimit = 1024;

template <class T>
T decodeValue(scale::ByteInput& in) {
    if constexpr (JsonAsKind<T>) {
        return T(decodeValue<typename T::Base>(in));
    } else if constexpr (std::is_same_v<T, bool>) {
        return scale::readBool(in);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return scale::readU8(in);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return scale::readU16(in);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return scale::readU32(in);
    } else if constexpr (std::is_same_v<T, U64>) {
        return T(scale::readU64(in));
    } else if constexpr (std::is_same_v<T, U128>) {
        return T(scale::readU128(in));
    } else if constexpr (std::is_same_v<T, Compact>) {
        return T(scale::readCompact(in));
    } else if constexpr (IsFixedBytes<T>::value) {
        return T(scale::readFixedBytes(in, T::size));
    } else if constexpr (std::is_same_v<T, Bytes>) {
        return scale::readByteSequence(in);
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        const size_t count = scale::readCompactLength(in, minEncodedSize<E>());
        T items;
        items.reserve(std::min(count, kReserveLimit));
        for (size_t i = 0; i < count; ++i) items.push_back(decodeValue<E>(in));
        return items;
    } else if constexpr (IsOptional<T>::value) {
        if (!scale::readOptionTag(in)) return std::nullopt;
        return decodeValue<typename T::value_type>(in);
    } else if constexpr (PairKind<T>) {
        // Braced initialisation reads the two halves in order.
        return T{decodeValue<decltype(T::value0)>(in), decodeValue<decltype(T::value1)>(in)};
    } else if constexpr (std::is_same_v<T, Empty>) {
        return Empty{};
    } else if constexpr (UnitResultKind<T>) {
        if (!scale::readResultIsErr(in)) return T::ok();
        return T::err(decodeValue<typename T::Error>(in));
    } else if constexpr (CLikeEnum<T>) {
        const uint8_t index = in.readByte();
        if (auto value = fromCodecIndex<T>(index)) return *value;
        throwInvalidVariantIndex(enumName<T>(), index);
    } else if constexpr (Hooked<T>) {
        return zuvoDecode(Tag<T>{}, in);
    } else {
        static_assert(dependentFalse<T>, "not a kind of generated value");
    }
}

template <CLikeEnum E>
void checkDeclared(E value) {
    if (!isDeclared(value)) throwUnsupported(enumName<E>(), textForm(value), enumName<E>());
}

template <class T>
void encodeValue(const T& v, scale::ByteOutput& out) {
    if constexpr (JsonAsKind<T>) {
        encodeValue(v.base(), out);
    } else if constexpr (std::is_same_v<T, bool>) {
        scale::writeBool(out, v);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        scale::writeU8(out, v);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        scale::writeU16(out, v);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        scale::writeU32(out, v);
    } else if constexpr (std::is_same_v<T, U64>) {
        scale::writeU64(out, v.value);
    } else if constexpr (std::is_same_v<T, U128>) {
        scale::writeU128(out, v.value);
    } else if constexpr (std::is_same_v<T, Compact>) {
        scale::writeCompact(out, v.value);
    } else if constexpr (IsFixedBytes<T>::value) {
        scale::writeFixedBytes(out, v.bytes, T::size);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        scale::writeByteSequence(out, v);
    } else if constexpr (IsVector<T>::value) {
        scale::writeCompactLength(out, v.size());
        for (const auto& item : v) encodeValue(item, out);
    } else if constexpr (IsOptional<T>::value) {
        scale::writeOptionTag(out, v.has_value());
        if (v) encodeValue(*v, out);
    } else if constexpr (PairKind<T>) {
        encodeValue(v.value0, out);
        encodeValue(v.value1, out);
    } else if constexpr (std::is_same_v<T, Empty>) {
    } else if constexpr (UnitResultKind<T>) {
        scale::writeResultTag(out, !v.isOk());
        if (!v.isOk()) encodeValue(*v.error, out);
    } else if constexpr (CLikeEnum<T>) {
        checkDeclared(v);
        out.writeByte(codecIndex(v));
    } else if constexpr (Hooked<T>) {
        zuvoEncodeTo(Tag<T>{}, v, out);
    } else {
        static_assert(dependentFalse<T>, "not a kind of generated value");
    }
}

template <class T>
size_t sizeOfValue(const T& v) {
    if constexpr (JsonAsKind<T>) {
        return sizeOfValue(v.base());
    } else if constexpr (std::is_same_v<T, bool> || PlatformInteger<T>) {
        return sizeof(T);
    } else if constexpr (std::is_same_v<T, U64>) {
        return 8;
    } else if constexpr (std::is_same_v<T, U128>) {
        return 16;
    } else if constexpr (std::is_same_v<T, Compact>) {
        return scale::compactSize(v.value);
    } else if constexpr (IsFixedBytes<T>::value) {
        return T::size;
    } else if constexpr (std::is_same_v<T, Bytes>) {
        return scale::byteSequenceSize(v.size());
    } else if constexpr (IsVector<T>::value) {
        size_t total = scale::compactSize(static_cast<uint64_t>(v.size()));
        for (const auto& item : v) total += sizeOfValue(item);
        return total;
    } else if constexpr (IsOptional<T>::value) {
        return v ? 1 + sizeOfValue(*v) : 1;
    } else if constexpr (PairKind<T>) {
        return sizeOfValue(v.value0) + sizeOfValue(v.value1);
    } else if constexpr (std::is_same_v<T, Empty>) {
        return 0;
    } else if constexpr (UnitResultKind<T>) {
        return v.isOk() ? 1 : 1 + sizeOfValue(*v.error);
    } else if constexpr (CLikeEnum<T>) {
        checkDeclared(v);
        return 1;
    } else if constexpr (Hooked<T>) {
        return zuvoSizeHint(Tag<T>{}, v);
    } else {
        static_assert(dependentFalse<T>, "not a kind of generated value");
    }
}

/// Writes the JSON form of a value into a sink: the one walk behind the value tree and the text.
template <class T>
void writeJsonValue(const T& v, json::Sink& sink) {
    if constexpr (JsonAsKind<T>) {
        json::write(T::JsonForm::toJson(v.base()), sink);
    } else if constexpr (std::is_same_v<T, bool>) {
        sink.boolean(v);
    } else if constexpr (PlatformInteger<T>) {
        sink.integer(static_cast<int64_t>(v));
    } else if constexpr (BigKind<T>) {
        sink.bigInteger(v.value);
    } else if constexpr (IsFixedBytes<T>::value) {
        sink.bytes(v.bytes);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        sink.bytes(v);
    } else if constexpr (IsVector<T>::value) {
        sink.beginList();
        for (const auto& item : v) writeJsonValue(item, sink);
        sink.endList();
    } else if constexpr (IsOptional<T>::value) {
        if (v) writeJsonValue(*v, sink);
        else sink.null();
    } else if constexpr (PairKind<T>) {
        sink.beginList();
        writeJsonValue(v.value0, sink);
        writeJsonValue(v.value1, sink);
        sink.endList();
    } else if constexpr (std::is_same_v<T, Empty>) {
        sink.null();
    } else if constexpr (UnitResultKind<T>) {
        sink.beginMap();
        if (v.isOk()) {
            sink.key("Ok");
            sink.null();
        } else {
            sink.key("Err");
            writeJsonValue(*v.error, sink);
        }
        sink.endMap();
    } else if constexpr (CLikeEnum<T>) {
        checkDeclared(v);
        sink.string(variantName(v));
    } else if constexpr (Hooked<T>) {
        zuvoWriteJson(Tag<T>{}, v, sink);
    } else {
        static_assert(dependentFalse<T>, "not a kind of generated value");
    }
}

template <class T>
json::Value jsonOfValue(const T& v) {
    json::TreeBuilder tree;
    writeJsonValue(v, tree);
    return tree.take();
}

template <class T>
std::string jsonTextOfValue(const T& v) {
    std::string text;
    text.reserve(json::TextWriter::kTypicalText);
    json::TextWriter writer(text);
    writeJsonValue(v, writer);
    return text;
}

inline size_t bytesHash(std::span<const uint8_t> bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Constants for the values without content.
inline constexpr size_t kNoneHash = 0x6e6f6e65;
inline constexpr size_t kEmptyHash = 0x28297575;
inline constexpr size_t kOkHash = 0x4f6b4f6b;

template <class T>
size_t hashOfValue(const T& v) {
    if constexpr (JsonAsKind<T>) {
        return hashOfValue(v.base());
    } else if constexpr (std::is_same_v<T, bool> || PlatformInteger<T>) {
        return std::hash<uint64_t>{}(static_cast<uint64_t>(v));
    } else if constexpr (BigKind<T>) {
        return std::hash<BigInt>{}(v.value);
    } else if constexpr (IsFixedBytes<T>::value) {
        return bytesHash(v.bytes);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        return bytesHash(v);
    } else if constexpr (IsVector<T>::value) {
        size_t seed = std::hash<size_t>{}(v.size());
        for (const auto& item : v) seed = hashCombine(seed, hashOfValue(item));
        return seed;
    } else if constexpr (IsOptional<T>::value) {
        return v ? hashCombine(1, hashOfValue(*v)) : kNoneHash;
    } else if constexpr (PairKind<T>) {
        return hashCombine(hashOfValue(v.value0), hashOfValue(v.value1));
    } else if constexpr (std::is_same_v<T, Empty>) {
        return kEmptyHash;
    } else if constexpr (UnitResultKind<T>) {
        return v.isOk() ? kOkHash : hashCombine(kOkHash, hashOfValue(*v.error));
    } else if constexpr (CLikeEnum<T>) {
        return std::hash<unsigned>{}(codecIndex(v));
    } else if constexpr (Hooked<T>) {
        return zuvoHashCode(Tag<T>{}, v);
    } else {
        static_assert(dependentFalse<T>, "not a kind of generated value");
    }
}

} // namespace detail

/// The codec of T: stateless; every generated type has one shared constant of it, `<T>Codec`.
template <class T>
class Codec {
public:
    /// Reads one T from the input's position and leaves the input after it.
    T decode(scale::ByteInput& in) const { return detail::decodeValue<T>(in); }
    /// Reads one T from the first byte of `bytes`; bytes after it are left unread.
    T decode(std::span<const uint8_t> bytes) const {
        scale::ByteInput in(bytes);
        return detail::decodeValue<T>(in);
    }
    void encodeTo(const T& value, scale::ByteOutput& out) const { detail::encodeValue(value, out); }
    /// The exact number of bytes `encodeTo` writes.
    size_t sizeHint(const T& value) const { return detail::sizeOfValue(value); }
    /// The value's bytes, written into a buffer sized by `sizeHint`.
    Bytes encode(const T& value) const {
        scale::ByteOutput out(sizeHint(value));
        encodeTo(value, out);
        return out.take();
    }
    json::Value toJson(const T& value) const { return detail::jsonOfValue(value); }
    /// The compact text of the JSON form (toCompact of toJson), written without building the tree.
    std::string toJsonText(const T& value) const { return detail::jsonTextOfValue(value); }
    size_t hashCode(const T& value) const { return detail::hashOfValue(value); }
};

/// The JSON form of any generated value.
template <class T>
json::Value toJson(const T& value) {
    return detail::jsonOfValue(value);
}

/// The compact JSON text of any generated value (toCompact of toJson), written without the tree.
template <class T>
std::string toJsonText(const T& value) {
    return detail::jsonTextOfValue(value);
}

/// Writes the JSON form of any generated value into a sink.
template <class T>
void writeJson(const T& value, json::Sink& sink) {
    detail::writeJsonValue(value, sink);
}

/// The hash code of any generated value, consistent with ==.
template <class T>
size_t hashCode(const T& value) {
    return detail::hashOfValue(value);
}

/// A hasher for unordered containers of generated values.
struct Hash {
    template <class T>
    size_t operator()(const T& value) const {
        return detail::hashOfValue(value);
    }
};

/// JSON form of an optional pair that is always a two-element list: [first, second] when
/// present, [null, null] when absent. Use as `JsonAs<std::optional<Tuple2<A, B>>, PairOrNullsJson>`.
struct PairOrNullsJson {
    template <class T>
    static json::Value toJson(const T& optionalPair) {
        if (!optionalPair) return json::List{nullptr, nullptr};
        return json::List{engine::toJson(optionalPair->value0), engine::toJson(optionalPair->value1)};
    }
};

} // namespace zuvo::generated::engine

/// The shared codec constant of a generated type: `ZUVO_CODEC(AccountInfo);` declares
/// `AccountInfoCodec`.
#define ZUVO_CODEC(Name) inline constexpr ::zuvo::generated::engine::Codec<Name> Name##Codec {}
