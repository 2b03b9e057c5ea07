#pragma once

// Sample values of any generated type, filled field by field with patterned values, and the
// checks that walk every variant of a data enum with them.

#include "generated_test_support.h"

#include "generated/zuvo/engine/define.h"

#include <boost/describe/members.hpp>

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace zuvo::generated::testing {

/// How a sample is filled. `lean`: options absent, byte sequences and lists empty, results Ok,
/// the first variant of a nested data enum and the first value of a C-like enum. `full`:
/// options present, byte sequences of 64 bytes (a two-byte length), lists of two elements,
/// results Err, the last variant and the last value. Both fill every integer near the top of
/// its width and every byte array with a counting pattern, so that no two fields look alike.
enum class Fill { lean, full };

class SampleFiller {
public:
    explicit SampleFiller(Fill fill) : _fill(fill) {}

    template <class T>
    [[gnu::noinline]] T make() {
        using namespace engine::detail;
        const unsigned n = ++_counter;
        if constexpr (JsonAsKind<T>) {
            return T(make<typename T::Base>());
        } else if constexpr (std::is_same_v<T, bool>) {
            return true;
        } else if constexpr (PlatformInteger<T>) {
            return static_cast<T>(std::numeric_limits<T>::max() - (n % 100));
        } else if constexpr (std::is_same_v<T, engine::U64>) {
            return T((engine::BigInt(1) << 64) - 1 - n);
        } else if constexpr (std::is_same_v<T, engine::U128>) {
            return T((engine::BigInt(1) << 128) - 1 - n);
        } else if constexpr (std::is_same_v<T, engine::Compact>) {
            return T(_fill == Fill::lean ? engine::BigInt(n % 64) : (engine::BigInt(1) << 100) + n);
        } else if constexpr (IsFixedBytes<T>::value) {
            return T(pattern(T::size, n));
        } else if constexpr (std::is_same_v<T, engine::Bytes>) {
            return _fill == Fill::lean ? engine::Bytes{} : pattern(64, n);
        } else if constexpr (IsVector<T>::value) {
            T items;
            if (_fill == Fill::full) {
                items.push_back(make<typename T::value_type>());
                items.push_back(make<typename T::value_type>());
            }
            return items;
        } else if constexpr (IsOptional<T>::value) {
            if (_fill == Fill::lean) return std::nullopt;
            return make<typename T::value_type>();
        } else if constexpr (PairKind<T>) {
            auto first = make<decltype(T::value0)>();
            return T{std::move(first), make<decltype(T::value1)>()};
        } else if constexpr (std::is_same_v<T, engine::Empty>) {
            return T{};
        } else if constexpr (UnitResultKind<T>) {
            if (_fill == Fill::lean) return T::ok();
            return T::err(make<typename T::Error>());
        } else if constexpr (engine::CLikeEnum<T>) {
            const auto all = engine::values<T>();
            return _fill == Fill::lean ? all.front() : all.back();
        } else if constexpr (engine::define::DataEnum<T>) {
            using Variants = typename T::Variant;
            constexpr size_t pick = 0;
            if (_fill == Fill::lean) return T(std::in_place_index<pick>, make<std::variant_alternative_t<pick, Variants>>());
            constexpr size_t last = std::variant_size_v<Variants> - 1;
            return T(std::in_place_index<last>, make<std::variant_alternative_t<last, Variants>>());
        } else if constexpr (boost::describe::has_describe_members<T>::value) {
            T value{};
            boost::mp11::mp_for_each<engine::define::Members<T>>([&](auto d) {
                auto& field = value.*d.pointer;
                field = make<std::remove_cvref_t<decltype(field)>>();
            });
            return value;
        } else {
            // A unit variant.
            static_assert(std::is_empty_v<T>, "no filler for this kind of value");
            return T{};
        }
    }

private:
    static engine::Bytes pattern(size_t size, unsigned start) {
        engine::Bytes bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(start * 17 + i);
        return bytes;
    }

    Fill _fill;
    unsigned _counter = 0;
};

/// A sample T filled as `fill` says.
template <class T>
T sample(Fill fill) {
    return SampleFiller(fill).make<T>();
}

/// Calls `f(std::type_identity<V>{})` for every variant V of the data enum E, in declaration
/// order.
template <class E, class F>
void forEachVariant(F&& f) {
    [&]<class... Vs>(std::variant<Vs...>*) { (f(std::type_identity<Vs>{}), ...); }(static_cast<typename E::Variant*>(nullptr));
}

/// The message that decoding the single byte `index` with `codec` fails with.
template <class T>
std::string invalidIndexMessage(const engine::Codec<T>& codec, unsigned index) {
    const scale::Bytes bytes{static_cast<uint8_t>(index)};
    return errorMessage([&] { codec.decode(bytes); });
}

/// Encodes `value`, checks the length against `expectedBytes` and `sizeHint`, decodes the bytes
/// back (all of them) to an equal value with an equal hash. Returns the bytes.
template <class T>
scale::Bytes expectSampleRoundTrip(const engine::Codec<T>& codec, const T& value, size_t expectedBytes,
                                   const std::string& what) {
    const scale::Bytes bytes = codec.encode(value);
    EXPECT_EQ(bytes.size(), expectedBytes) << what;
    EXPECT_EQ(codec.sizeHint(value), bytes.size()) << what;
    scale::ByteInput in(bytes);
    const T back = codec.decode(in);
    EXPECT_TRUE(in.atEnd()) << what << ": " << in.remaining() << " bytes left";
    EXPECT_TRUE(back == value) << what;
    EXPECT_EQ(codec.hashCode(back), codec.hashCode(value)) << what;
    return bytes;
}

/// A record's (struct's) encoded length when filled lean and full.
template <class T>
void expectRecordBytes(const engine::Codec<T>& codec, size_t leanBytes, size_t fullBytes) {
    expectSampleRoundTrip(codec, sample<T>(Fill::lean), leanBytes, "lean");
    expectSampleRoundTrip(codec, sample<T>(Fill::full), fullBytes, "full");
}

/// One variant of a data enum: its name and its encoded length (index byte included) when
/// filled lean and full.
struct VariantBytes {
    std::string_view name;
    size_t leanBytes;
    size_t fullBytes;
};

/// The lean and the full sample of every variant of the data enum E, in declaration order, each
/// with its variant's name and index. Only this walk is compiled once per variant; the checks
/// over the samples are compiled once per enum.
template <class E>
struct VariantSamples {
    std::string_view name;
    size_t index;
    E lean;
    E full;
};

template <class E>
std::vector<VariantSamples<E>> variantSamples() {
    std::vector<VariantSamples<E>> samples;
    forEachVariant<E>([&]<class V>(std::type_identity<V>) {
        samples.push_back({V::variantName, V::codecIndex, E(std::in_place_type<V>, sample<V>(Fill::lean)),
                           E(std::in_place_type<V>, sample<V>(Fill::full))});
    });
    return samples;
}

/// Checks that E's variants are exactly `rows`, the row's position being the variant's index:
/// each variant's lean and full samples encode to the row's lengths, in exactly `sizeHint`
/// bytes, behind the variant's index byte, decode back equal with an equal hash, and give
/// JSON with the one key `name`; and that the first index past the table fails with
/// "<typeName>: Invalid variant index: "<n>"".
template <class E>
void expectVariantTable(const engine::Codec<E>& codec, std::string_view typeName, std::span<const VariantBytes> rows) {
    const std::vector<VariantSamples<E>> samples = variantSamples<E>();
    for (size_t at = 0; at < samples.size(); ++at) {
        const VariantSamples<E>& variant = samples[at];
        if (at >= rows.size()) {
            ADD_FAILURE() << "more variants than rows; next is " << variant.name;
            continue;
        }
        const VariantBytes& row = rows[at];
        EXPECT_EQ(variant.name, row.name) << "at index " << at;
        EXPECT_EQ(variant.index, at) << row.name;
        for (const Fill fill : {Fill::lean, Fill::full}) {
            const bool lean = fill == Fill::lean;
            const std::string what = std::string(row.name) + (lean ? " (lean)" : " (full)");
            const E& value = lean ? variant.lean : variant.full;
            const scale::Bytes bytes = expectSampleRoundTrip(codec, value, lean ? row.leanBytes : row.fullBytes, what);
            if (bytes.empty()) {
                ADD_FAILURE() << what << ": no bytes";
                continue;
            }
            EXPECT_EQ(bytes[0], at) << what;
            const json::Value json = value.toJson();
            if (!json.isMap() || json.asMap().size() != 1) {
                ADD_FAILURE() << what << ": the JSON is not a map of one key";
                continue;
            }
            EXPECT_EQ(json.asMap().begin()->first, std::string(row.name)) << what;
        }
    }
    EXPECT_EQ(samples.size(), rows.size()) << "fewer variants than rows";
    EXPECT_EQ(invalidIndexMessage(codec, static_cast<unsigned>(rows.size())),
              std::string(typeName) + ": Invalid variant index: \"" + std::to_string(rows.size()) + "\"");
}

/// Checks that the C-like enum E has `count` values, each decoding from its index byte and
/// encoding back to it, and that the byte `count` fails with "<Name>: Invalid variant index: "<count>"".
template <class E>
void expectCLikeEnum(const engine::Codec<E>& codec, std::string_view name, size_t count) {
    EXPECT_EQ(engine::values<E>().size(), count) << name;
    for (size_t i = 0; i < count; ++i) {
        const scale::Bytes bytes{static_cast<uint8_t>(i)};
        const E value = codec.decode(bytes);
        EXPECT_EQ(engine::codecIndex(value), i) << name;
        EXPECT_EQ(codec.encode(value), bytes) << name;
        EXPECT_EQ(codec.sizeHint(value), 1u) << name;
    }
    EXPECT_EQ(engine::enumName<E>(), name);
    EXPECT_EQ(invalidIndexMessage(codec, static_cast<unsigned>(count)),
              std::string(name) + ": Invalid variant index: \"" + std::to_string(count) + "\"");
}

} // namespace zuvo::generated::testing
