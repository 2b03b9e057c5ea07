#pragma once

#include <string>
#include <string_view>

namespace zuvo::core {

/// The text without leading and trailing Unicode white space; the bytes between are kept as they are.
std::string trimmed(std::string_view text);

} // namespace zuvo::core
