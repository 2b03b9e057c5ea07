#pragma once

#include <string>
#include <string_view>

namespace zuvo::platform::json {

/// Appends `text` as a JSON string literal: in quotes, with the escapes every text writer here uses.
void appendQuoted(std::string& out, std::string_view text);

} // namespace zuvo::platform::json
