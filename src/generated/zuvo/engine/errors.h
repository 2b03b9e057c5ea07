#pragma once

#include <string_view>

namespace zuvo::generated::engine {

/// Throws the general exception "<typeName>: Invalid variant index: "<index>"".
[[noreturn]] void throwInvalidVariantIndex(std::string_view typeName, unsigned index);

/// Throws the general exception
/// "<typeName>: Unsupported "<valueText>" of type "<valueTypeName>"".
[[noreturn]] void throwUnsupported(std::string_view typeName, std::string_view valueText, std::string_view valueTypeName);

} // namespace zuvo::generated::engine
