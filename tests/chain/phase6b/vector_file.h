/*
 * Parses a JSON vector file once, on construction, and looks up its rows by group name; the free
 * functions then pick the fields out of a single row. Rows and their input and expected values are
 * references into the parsed tree, so the VectorFile must outlive them.
 */
#pragma once

#include "platform/json/json.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zuvo::testing {

/// A shared vector file of the form {"about", "groups": {name: [{"case", "input", "expected"}]}};
/// the environment variable `override` names another file of the same form to run instead.
class VectorFile {
public:
    VectorFile(const char* override, const char* sharedName) : _shared(sharedDir() / "vectors" / sharedName) {
        const char* path = std::getenv(override);
        // A variable that is set but empty counts as unset.
        _path = (path != nullptr && *path != '\0') ? std::filesystem::path(path) : _shared;
        const std::string text = readFileText(_path);
        if (text.empty()) throw std::runtime_error("no vector file at " + _path.string());
        _root = platform::json::parse(text);
    }

    // Compares the paths as written, so an override that spells the shared path differently is not
    // shared.
    bool isShared() const { return _path == _shared; }

    const platform::json::List& rows(std::string_view group) const {
        // Static, so the reference returned for an unknown group stays valid.
        static const platform::json::List none;
        const auto* rows = _root.asMap().at("groups").asMap().find(group);
        return rows != nullptr ? rows->asList() : none;
    }

private:
    std::filesystem::path _shared;
    std::filesystem::path _path;
    platform::json::Value _root;
};

inline const platform::json::Value& rowInput(const platform::json::Value& row) {
    return row.asMap().at("input");
}

inline const platform::json::Value& rowExpected(const platform::json::Value& row) {
    return row.asMap().at("expected");
}

inline std::string rowCase(const platform::json::Value& row) {
    return row.asMap().at("case").asString();
}

} // namespace zuvo::testing
