/*
 * Turns the member lists given by ZUVO_FIELDS and the variant list of an engine::Enum into
 * decoding, encoding, sizing, JSON and hashing at compile time. The hooks defined by the macros at
 * the end call decode, encodeTo, sizeHint, writeJson and hashCode, which choose the enum walk or
 * the field walk by DataEnum. An enum walk deals with the variant's index or name, then hands its
 * fields to the walk that structs use, except for the JSON of unit and newtype variants. No state
 * is kept between calls. Member order is what the walks share: bytes and JSON keys follow it.
 */
#pragma once

// The walks over a struct's fields and over a data enum's variants. Include this only in the
// source files that define codecs (ZUVO_DEFINE_CODEC); headers include engine.h.

#include "generated/zuvo/engine/engine.h"

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/pfr/core.hpp>

#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zuvo::generated::engine::define {

// A type list with one descriptor per listed member, in ZUVO_FIELDS order. The walks read a
// descriptor's `name` and `pointer`.
template <class T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public>;

template <class T>
constexpr size_t memberCount() {
    // A unit variant has no description at all, so it counts as 0 here. Naming Members<T> for such
    // a type would not compile, which is why the walks test memberCount first.
    if constexpr (boost::describe::has_describe_members<T>::value) return boost::mp11::mp_size<Members<T>>::value;
    else return 0;
}

template <class T>
constexpr bool distinctMemberNames() {
    if constexpr (memberCount<T>() < 2) {
        return true;
    } else {
        std::array<std::string_view, memberCount<T>()> names{};
        size_t i = 0;
        boost::mp11::mp_for_each<Members<T>>([&](auto d) { names[i++] = d.name; });
        // Compares each pair once: for three names, 0 with 1, 0 with 2, then 1 with 2.
        for (size_t a = 0; a < names.size(); ++a) {
            for (size_t b = a + 1; b < names.size(); ++b) {
                if (names[a] == names[b]) return false;
            }
        }
        return true;
    }
}

/// Every data member of a struct or variant is listed in ZUVO_FIELDS, once.
template <class T>
constexpr void checkFields() {
    // Both the braced construction in decodeFields and the field count of Boost.PFR need an
    // aggregate.
    static_assert(std::is_aggregate_v<T>, "a generated struct or variant is an aggregate");
    static_assert(boost::pfr::tuple_size_v<T> == memberCount<T>(),
                  "every data member must be listed in ZUVO_FIELDS (a variant without fields lists none)");
    // The count alone would accept three fields listed as a, a, b. Equal counts and distinct names
    // together mean that no field is left out.
    static_assert(distinctMemberNames<T>(), "a member is listed twice in ZUVO_FIELDS");
}

/// A variant with exactly one field named `value0`: its JSON form is that field's.
template <class V>
constexpr bool isNewtype() {
    if constexpr (memberCount<V>() != 1) {
        return false;
    } else {
        bool named = false;
        // The count is 1 here, so the loop body runs once and `named` holds the answer for that
        // single field.
        boost::mp11::mp_for_each<Members<V>>([&](auto d) { named = std::string_view(d.name) == "value0"; });
        return named;
    }
}

// Fields -------------------------------------------------------------------------------------

template <class T, class D>
using MemberType = std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>;

/// The listed members are the declared ones in the same order: a braced initialiser then fills
/// them in wire order.
template <class T>
constexpr bool listedInDeclarationOrder() {
    return []<template <class...> class L, class... Ds>(L<Ds...>*) {
        return []<size_t... I>(std::index_sequence<I...>) {
            return (std::is_same_v<MemberType<T, Ds>, boost::pfr::tuple_element_t<I, T>> && ...);
        }(std::index_sequence_for<Ds...>{});
    }(static_cast<Members<T>*>(nullptr));
}

template <class T>
T decodeFields(scale::ByteInput& in) {
    // Decoding is the one walk that runs these checks. That covers the others too, since the hook
    // macro defines decoding together with them, and decodeEnum instantiates this function for
    // every variant.
    checkFields<T>();
    // Reads no input, so a unit variant takes up its index byte and nothing more.
    if constexpr (memberCount<T>() == 0) {
        return T{};
    } else {
        static_assert(listedInDeclarationOrder<T>(), "ZUVO_FIELDS lists the members in their declaration order");
        // A braced initialiser reads the fields in order and builds each in place: no field is
        // default-made and then assigned.
        return []<template <class...> class L, class... Ds>(scale::ByteInput& input, L<Ds...>*) {
            // The language fixes left-to-right evaluation for braces. Parentheses would leave the
            // order of the reads open, and fields could then receive each other's bytes.
            return T{detail::decodeValue<MemberType<T, Ds>>(input)...};
        }(in, static_cast<Members<T>*>(nullptr));
    }
}

template <class T>
void encodeFields(const T& value, scale::ByteOutput& out) {
    if constexpr (memberCount<T>() > 0) {
        // Nothing is written between fields, so a field's start is found only by decoding those
        // before it. The order must match decodeFields.
        boost::mp11::mp_for_each<Members<T>>([&](auto d) { detail::encodeValue(value.*d.pointer, out); });
    }
}

// Mirrors encodeFields member by member. Enum::encode sizes its buffer from this figure, so change
// the two together.
template <class T>
size_t sizeOfFields(const T& value) {
    size_t total = 0;
    if constexpr (memberCount<T>() > 0) {
        boost::mp11::mp_for_each<Members<T>>([&](auto d) { total += detail::sizeOfValue(value.*d.pointer); });
    }
    return total;
}

template <class T>
void writeFields(const T& value, json::Sink& sink) {
    sink.beginMap();
    if constexpr (memberCount<T>() > 0) {
        boost::mp11::mp_for_each<Members<T>>([&](auto d) {
            // The key drops a trailing underscore: a member `class_` is written under "class".
            sink.key(publicName(d.name));
            detail::writeJsonValue(value.*d.pointer, sink);
        });
    }
    sink.endMap();
}

/// One field gives its own hash; more are combined in declaration order.
template <class T>
size_t hashOfFields(const T& value, size_t emptyHash) {
    if constexpr (memberCount<T>() == 0) {
        // The caller chooses this value: a shared constant for structs, one made from name and
        // index for unit variants.
        return emptyHash;
    } else if constexpr (memberCount<T>() == 1) {
        size_t h = 0;
        boost::mp11::mp_for_each<Members<T>>([&](auto d) { h = detail::hashOfValue(value.*d.pointer); });
        return h;
    } else {
        // For fields a and b the result is hashCombine(hashCombine(0, hash of a), hash of b).
        size_t seed = 0;
        boost::mp11::mp_for_each<Members<T>>(
            [&](auto d) { seed = hashCombine(seed, detail::hashOfValue(value.*d.pointer)); });
        return seed;
    }
}

// Data enums ---------------------------------------------------------------------------------

template <class Self>
[[noreturn]] void throwNoVariant() {
    // The text needs a named string because throwUnsupported takes views. For `Event` the message
    // reads: Event: Unsupported "Event without a variant" of type "Event".
    const std::string text = std::string(Self::typeName) + " without a variant";
    throwUnsupported(Self::typeName, text, Self::typeName);
}

template <class Self, class V>
Self decodeVariant(scale::ByteInput& in) {
    // The index byte is already consumed by decodeEnum. in_place_type picks the alternative by its
    // type, so no converting constructor takes part in the choice.
    return Self(std::in_place_type<V>, decodeFields<V>(in));
}

template <class Self, class... Vs>
Self decodeEnum(scale::ByteInput& in, std::variant<Vs...>*) {
    using Reader = Self (*)(scale::ByteInput&);
    // One slot per possible byte value, so a uint8_t index cannot run past the end. Slots without
    // a variant stay null, and Enum asserts distinct indices, so no reader overwrites another.
    // With variants 3 and 7, byte 5 finds null and ends in throwInvalidVariantIndex.
    static constexpr std::array<Reader, 256> readers = [] {
        std::array<Reader, 256> table{};
        ((table[Vs::codecIndex] = &decodeVariant<Self, Vs>), ...);
        return table;
    }();
    const uint8_t index = in.readByte();
    if (Reader read = readers[index]) return read(in);
    throwInvalidVariantIndex(Self::typeName, index);
}

template <class Self, class F>
decltype(auto) visitVariant(const Self& value, F&& f) {
    // A variant can become valueless when an assignment that changes the alternative throws.
    // Testing first reports this as the engine's own error instead of std::bad_variant_access.
    if (value.valueless_by_exception()) throwNoVariant<Self>();
    return std::visit(std::forward<F>(f), value.asVariant());
}

template <class Self>
void writeVariantKey(std::string_view variantName, json::Sink& sink) {
    // The presence of the constant decides, not its value; ZUVO_CALL_ENUM declares it.
    if constexpr (requires { Self::keyedByCallName; }) sink.key(snakeCase(variantName));
    else sink.key(variantName);
}

template <class Self>
void encodeEnum(const Self& value, scale::ByteOutput& out) {
    visitVariant(value, [&](const auto& v) {
        // The index must come before the fields, because decodeEnum reads it first to choose the
        // reader.
        out.writeByte(std::decay_t<decltype(v)>::codecIndex);
        encodeFields(v, out);
    });
}

template <class Self>
size_t sizeOfEnum(const Self& value) {
    // The 1 is the index byte that encodeEnum writes.
    return visitVariant(value, [](const auto& v) { return 1 + sizeOfFields(v); });
}

template <class Self>
void writeEnum(const Self& value, json::Sink& sink) {
    visitVariant(value, [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        sink.beginMap();
        writeVariantKey<Self>(V::variantName, sink);
        // With a variant `Foo`, no fields gives {"Foo":null}, a lone `value0` of 5 gives
        // {"Foo":5}, and a lone field `amount` of 5 gives {"Foo":{"amount":5}}.
        if constexpr (memberCount<V>() == 0) sink.null();
        else if constexpr (isNewtype<V>()) detail::writeJsonValue(v.value0, sink);
        else writeFields(v, sink);
        sink.endMap();
    });
}

template <class Self>
size_t hashOfEnum(const Self& value) {
    return visitVariant(value, [](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A unit variant hashes as a constant of its own.
        const size_t unitHash = hashCombine(std::hash<std::string_view>{}(V::variantName), V::codecIndex);
        // unitHash is used only when V has no fields. A variant with fields hashes by those alone,
        // so two variants with equal fields can share a hash while equality still tells them
        // apart.
        return hashOfFields(v, unitHash);
    });
}

// Entry points of ZUVO_DEFINE_CODEC -----------------------------------------------------------

template <class T>
concept DataEnum = requires { T::isDataEnum; };

template <class T>
T decode(scale::ByteInput& in) {
    // The null pointer carries the variant list to decodeEnum as a type, from which the pack is
    // deduced.
    if constexpr (DataEnum<T>) return decodeEnum<T>(in, static_cast<typename T::Variant*>(nullptr));
    else return decodeFields<T>(in);
}

template <class T>
void encodeTo(const T& value, scale::ByteOutput& out) {
    if constexpr (DataEnum<T>) encodeEnum(value, out);
    else encodeFields(value, out);
}

template <class T>
size_t sizeHint(const T& value) {
    if constexpr (DataEnum<T>) return sizeOfEnum(value);
    else return sizeOfFields(value);
}

// Both JSON outputs run through here: hookedJsonTree passes a TreeBuilder as the sink and
// hookedJsonText a TextWriter, so key order and shape are decided once.
template <class T>
void writeJson(const T& value, json::Sink& sink) {
    if constexpr (DataEnum<T>) writeEnum(value, sink);
    else writeFields(value, sink);
}

template <class T>
size_t hashCode(const T& value) {
    // Structs without fields all hash to kEmptyHash.
    if constexpr (DataEnum<T>) return hashOfEnum(value);
    else return hashOfFields(value, detail::kEmptyHash);
}

} // namespace zuvo::generated::engine::define

/// Defines the codec hooks of a struct; write it once, in the type's source file, inside the
/// type's namespace. A data enum uses ZUVO_DEFINE_ENUM_CODEC.
#define ZUVO_DEFINE_CODEC(Name)                                                                                      \
    static_assert(!::zuvo::generated::engine::define::DataEnum<Name>, "a data enum's codec is ZUVO_DEFINE_ENUM_CODEC"); \
    ZUVO_DETAIL_DEFINE_HOOKS(Name)

/// Defines the codec hooks of a data enum and its copy, move, destruction and equality; write it
/// once, in the type's source file, inside the type's namespace.
#define ZUVO_DEFINE_ENUM_CODEC(Name)                                                                                 \
    static_assert(::zuvo::generated::engine::define::DataEnum<Name>, "a struct's codec is ZUVO_DEFINE_CODEC");      \
    Name::Name(const Name&) = default;                                                                               \
    Name::Name(Name&&) noexcept(std::is_nothrow_move_constructible_v<Name::Variant>) = default;                      \
    Name& Name::operator=(const Name&) = default;                                                                    \
    Name& Name::operator=(Name&&) noexcept(std::is_nothrow_move_assignable_v<Name::Variant>) = default;              \
    Name::~Name() = default;                                                                                         \
    bool zuvoEquals(::zuvo::generated::engine::Tag<Name>, const Name& a, const Name& b) {                          \
        return a.asVariant() == b.asVariant();                                                                       \
    }                                                                                                                \
    ZUVO_DETAIL_DEFINE_HOOKS(Name)

// The definitions must sit in the type's namespace to match the friends declared by
// ZUVO_DETAIL_CODEC_HOOKS. The closing static_assert takes the semicolon written after the macro.
#define ZUVO_DETAIL_DEFINE_HOOKS(Name)                                                                               \
    Name zuvoDecode(::zuvo::generated::engine::Tag<Name>, ::zuvo::platform::scale::ByteInput& in) {                \
        return ::zuvo::generated::engine::define::decode<Name>(in);                                                  \
    }                                                                                                                \
    void zuvoEncodeTo(::zuvo::generated::engine::Tag<Name>, const Name& value, ::zuvo::platform::scale::ByteOutput& out) { \
        ::zuvo::generated::engine::define::encodeTo(value, out);                                                     \
    }                                                                                                                \
    std::size_t zuvoSizeHint(::zuvo::generated::engine::Tag<Name>, const Name& value) {                             \
        return ::zuvo::generated::engine::define::sizeHint(value);                                                   \
    }                                                                                                                \
    void zuvoWriteJson(::zuvo::generated::engine::Tag<Name>, const Name& value, ::zuvo::platform::json::Sink& sink) { \
        ::zuvo::generated::engine::define::writeJson(value, sink);                                                   \
    }                                                                                                                \
    std::size_t zuvoHashCode(::zuvo::generated::engine::Tag<Name>, const Name& value) {                             \
        return ::zuvo::generated::engine::define::hashCode(value);                                                   \
    }                                                                                                                \
    static_assert(true)
