#pragma once

#include "generated/zuvo/engine/names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

/// C-like enums: runtime enums whose variants carry no fields. Each value has its lowerCamel
/// member name, its `variantName` (the runtime's PascalCase name, also its JSON form) and its
/// `codecIndex` (its SCALE byte, equal to its position in the declaration).
///
///     ZUVO_C_LIKE_ENUM(Pays, yes, no);
///
/// declares `enum class Pays : uint8_t { yes, no }` and its names; a member whose runtime
/// name is a C++ keyword takes a trailing underscore (`default_` reads as "default").
#define ZUVO_C_LIKE_ENUM(Name, ...)                                                                                  \
    enum class Name : std::uint8_t { __VA_ARGS__ };                                                                  \
    [[maybe_unused]] constexpr ::zuvo::generated::engine::CLikeSource zuvoCLikeSource(Name) {                      \
        return {#Name, #__VA_ARGS__};                                                                                \
    }                                                                                                                \
    static_assert(true)

namespace zuvo::generated::engine {

/// The enum's name and the text of its member list, as the macro wrote them.
struct CLikeSource {
    std::string_view typeName;
    std::string_view members;
};

template <class E>
concept CLikeEnum = std::is_enum_v<E> && requires { { zuvoCLikeSource(E{}) } -> std::same_as<CLikeSource>; };

namespace detail {

constexpr size_t countMembers(std::string_view list) {
    size_t n = 1;
    for (char c : list) n += (c == ',') ? 1 : 0;
    return n;
}

constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Each member's identifier as a view into `list`, blanks and a trailing underscore removed.
template <size_t N>
constexpr std::array<std::string_view, N> splitMembers(std::string_view list) {
    std::array<std::string_view, N> out{};
    size_t k = 0;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',') {
            size_t b = start;
            size_t e = i;
            while (b < e && isBlank(list[b])) ++b;
            while (e > b && isBlank(list[e - 1])) --e;
            out[k++] = publicName(list.substr(b, e - b));
            start = i + 1;
        }
    }
    return out;
}

/// A copy of `list` in which every member starts with an upper-case letter.
template <size_t L, size_t N>
constexpr std::array<char, L> capitalizedCopy(std::string_view list, const std::array<std::string_view, N>& members) {
    std::array<char, L> out{};
    for (size_t i = 0; i < L; ++i) out[i] = list[i];
    for (const auto& m : members) {
        const auto at = static_cast<size_t>(m.data() - list.data());
        if (out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 'a' + 'A');
    }
    return out;
}

template <class E>
struct CLikeTable {
    static constexpr CLikeSource source = zuvoCLikeSource(E{});
    static constexpr size_t count = countMembers(source.members);
    static_assert(count <= 256, "a C-like enum has at most 256 values");
    static constexpr std::array<std::string_view, count> memberNames = splitMembers<count>(source.members);
    static constexpr std::array<char, source.members.size()> pascalText =
        capitalizedCopy<source.members.size()>(source.members, memberNames);
    static constexpr std::array<std::string_view, count> variantNames = [] {
        std::array<std::string_view, count> out{};
        for (size_t i = 0; i < count; ++i) {
            const auto at = static_cast<size_t>(memberNames[i].data() - source.members.data());
            out[i] = std::string_view(pascalText.data() + at, memberNames[i].size());
        }
        return out;
    }();
    static constexpr std::array<E, count> values = [] {
        std::array<E, count> out{};
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<E>(i);
        return out;
    }();
};

} // namespace detail

/// The enum's own name ("Pays"), the prefix of its text form and of its error messages.
template <CLikeEnum E>
constexpr std::string_view enumName() {
    return detail::CLikeTable<E>::source.typeName;
}

/// All values in declaration order, which is also `codecIndex` order.
template <CLikeEnum E>
constexpr std::span<const E> values() {
    return detail::CLikeTable<E>::values;
}

/// True for a value the enum declares (a cast can make others).
template <CLikeEnum E>
constexpr bool isDeclared(E value) {
    return static_cast<size_t>(value) < detail::CLikeTable<E>::count;
}

template <CLikeEnum E>
constexpr std::uint8_t codecIndex(E value) {
    return static_cast<std::uint8_t>(value);
}

/// The value whose `codecIndex` is `index`, if any.
template <CLikeEnum E>
constexpr std::optional<E> fromCodecIndex(unsigned index) {
    if (index >= detail::CLikeTable<E>::count) return std::nullopt;
    return static_cast<E>(index);
}

/// The runtime's PascalCase name ("Yes"); empty for an undeclared value.
template <CLikeEnum E>
constexpr std::string_view variantName(E value) {
    return isDeclared(value) ? detail::CLikeTable<E>::variantNames[static_cast<size_t>(value)] : std::string_view{};
}

/// The lowerCamel member name ("yes"); empty for an undeclared value.
template <CLikeEnum E>
constexpr std::string_view memberName(E value) {
    return isDeclared(value) ? detail::CLikeTable<E>::memberNames[static_cast<size_t>(value)] : std::string_view{};
}

/// The text form: the enum's name, a dot and the member name ("Pays.yes"). An undeclared value
/// reads "Pays(7)".
template <CLikeEnum E>
std::string textForm(E value) {
    if (!isDeclared(value)) return std::string(enumName<E>()) + "(" + std::to_string(codecIndex(value)) + ")";
    return std::string(enumName<E>()) + "." + std::string(memberName(value));
}

} // namespace zuvo::generated::engine
