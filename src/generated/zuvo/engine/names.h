#pragma once

#include <string>
#include <string_view>

namespace zuvo::generated::engine {

/// The runtime's name for a C++ identifier. Where the runtime's name is a C++ keyword the
/// identifier carries a trailing underscore (`class_`, `new_`); that underscore is dropped.
constexpr std::string_view publicName(std::string_view identifier) {
    if (!identifier.empty() && identifier.back() == '_') identifier.remove_suffix(1);
    return identifier;
}

/// A PascalCase name as lower-case words joined by underscores ("TransferAllowDeath" gives
/// "transfer_allow_death"): the key of a call in JSON.
std::string snakeCase(std::string_view pascalCase);

} // namespace zuvo::generated::engine
