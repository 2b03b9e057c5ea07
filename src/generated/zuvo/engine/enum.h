#pragma once

#include "generated/zuvo/engine/codec.h"
#include "generated/zuvo/engine/hooks.h"
#include "generated/zuvo/engine/names.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

/// Inside a variant struct of a data enum: its SCALE index, its PascalCase name (the struct's
/// name, a trailing underscore dropped) and value equality. A variant's fields are listed with
/// ZUVO_FIELDS after it; a variant with one unnamed field calls it `value0`.
#define ZUVO_VARIANT(Name, index)                                                                                    \
    static constexpr std::uint8_t codecIndex = (index);                                                              \
    static constexpr std::string_view variantName = ::zuvo::generated::engine::publicName(#Name);                   \
    bool operator==(const Name&) const = default;

/// A variant without fields and its shared constant `k<Name>`.
#define ZUVO_UNIT_VARIANT(Name, index)                                                                               \
    struct Name {                                                                                                    \
        ZUVO_VARIANT(Name, index)                                                                                    \
    };                                                                                                               \
    inline constexpr Name k##Name {}

/// Inside a data enum deriving from `engine::Enum<Name, Variants...>`: its constructors, its
/// name (the prefix of its error messages; a pallet's enums are named `Event` and `Call`) and
/// its codec hooks. Copying, moving, destroying and comparing visit every variant (and every
/// variant of the enums inside them): they are declared here and defined once, with the codec,
/// by ZUVO_DEFINE_ENUM_CODEC, so that no other source compiles those walks again.
#define ZUVO_ENUM(Name)                                                                                              \
    using Enum::Enum;                                                                                                \
    static constexpr std::string_view typeName = #Name;                                                              \
    Name() = default;                                                                                                \
    Name(const Name&);                                                                                               \
    Name(Name&&) noexcept(std::is_nothrow_move_constructible_v<Variant>);                                            \
    Name& operator=(const Name&);                                                                                    \
    Name& operator=(Name&&) noexcept(std::is_nothrow_move_assignable_v<Variant>);                                    \
    ~Name();                                                                                                         \
    friend bool zuvoEquals(::zuvo::generated::engine::Tag<Name>, const Name&, const Name&);                        \
    ZUVO_DETAIL_CODEC_HOOKS(Name)

/// As ZUVO_ENUM, for a pallet's `Call` enum: its JSON keys are the snake_case call names.
#define ZUVO_CALL_ENUM(Name)                                                                                         \
    ZUVO_ENUM(Name)                                                                                                  \
    static constexpr bool keyedByCallName = true;

namespace zuvo::generated::engine {

namespace detail {
template <size_t N>
constexpr bool distinctIndices(const std::array<std::uint8_t, N>& indices) {
    for (size_t i = 0; i < N; ++i) {
        for (size_t j = i + 1; j < N; ++j) {
            if (indices[i] == indices[j]) return false;
        }
    }
    return true;
}
} // namespace detail

/// Base of a data enum: a closed std::variant of its variant structs.
template <class Self, class... Variants>
class Enum : public std::variant<Variants...> {
public:
    static constexpr bool isDataEnum = true;
    using Variant = std::variant<Variants...>;
    using Variant::Variant;

    static_assert(sizeof...(Variants) > 0, "a data enum has at least one variant");
    static_assert(detail::distinctIndices(std::array<std::uint8_t, sizeof...(Variants)>{Variants::codecIndex...}),
                  "two variants of a data enum share one SCALE index");

    const Variant& asVariant() const noexcept { return *this; }

    template <class V>
    bool is() const noexcept {
        return std::holds_alternative<V>(asVariant());
    }

    /// The held variant if it is a V, else nullptr.
    template <class V>
    const V* getIf() const noexcept {
        return std::get_if<V>(&asVariant());
    }

    /// The PascalCase name of the held variant.
    std::string_view variantName() const {
        if (this->valueless_by_exception()) return {};
        return std::visit([](const auto& v) { return std::string_view(std::decay_t<decltype(v)>::variantName); },
                          asVariant());
    }

    json::Value toJson() const { return hookedJsonTree(self()); }
    /// Compact JSON text, written without building the value tree.
    std::string toJsonText() const { return hookedJsonText(self()); }
    size_t hashCode() const { return zuvoHashCode(Tag<Self>{}, self()); }
    size_t sizeHint() const { return zuvoSizeHint(Tag<Self>{}, self()); }
    void encodeTo(scale::ByteOutput& out) const { zuvoEncodeTo(Tag<Self>{}, self(), out); }
    /// The value's bytes, written into a buffer sized by `sizeHint`.
    Bytes encode() const { return Codec<Self>{}.encode(self()); }

    friend bool operator==(const Self& a, const Self& b) { return zuvoEquals(Tag<Self>{}, a, b); }

private:
    const Self& self() const noexcept { return static_cast<const Self&>(*this); }
};

} // namespace zuvo::generated::engine
