#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zuvo::testing {

/// A large value that names its own number throughout, so that a torn or mixed save shows.
inline std::string crashTestValue(uint64_t n) {
    const std::string tag = std::to_string(n) + ";";
    std::string value;
    while (value.size() < 64 * 1024) value += tag;
    return value;
}

/// The number a value of crashTestValue holds, or none when it is not one.
inline std::optional<uint64_t> crashTestNumber(const std::string& value) {
    const auto end = value.find(';');
    if (end == std::string::npos || end == 0) return std::nullopt;
    const uint64_t n = std::stoull(value.substr(0, end));
    if (value != crashTestValue(n)) return std::nullopt;
    return n;
}

} // namespace zuvo::testing
