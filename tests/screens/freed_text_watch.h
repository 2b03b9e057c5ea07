#pragma once

#include <cstddef>
#include <string>

namespace zuvo::screens::testing {

/// Looks into every block the program frees while it lives for `text`, so that a test can tell
/// whether a copy of a secret went back to the heap without being wiped. The screens' test
/// program replaces the global operator new and delete for it; they cost nothing while no
/// watch is alive. One watch at a time.
class FreedTextWatch {
public:
    explicit FreedTextWatch(std::string text);
    ~FreedTextWatch();
    FreedTextWatch(const FreedTextWatch&) = delete;
    FreedTextWatch& operator=(const FreedTextWatch&) = delete;

    /// How many freed blocks held the text.
    size_t hits() const;

private:
    std::string _text;
};

} // namespace zuvo::screens::testing
