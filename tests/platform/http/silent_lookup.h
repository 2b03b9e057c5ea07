#pragma once

#include <chrono>

namespace zuvo::testing {

/// While one of these lives, a name lookup of `kName` through the system's resolver (getaddrinfo,
/// as curl's resolver thread calls it) never answers; every other name is looked up as usual.
/// Its end lets the held lookups fail and waits until they have returned.
class SilentLookup {
public:
    static constexpr const char* kName = "gateway.silent-lookup.test";

    SilentLookup();
    ~SilentLookup();
    SilentLookup(const SilentLookup&) = delete;
    SilentLookup& operator=(const SilentLookup&) = delete;

    /// Lookups of the name that have started so far.
    int started() const;

    /// The longest a held lookup waits when nothing ends it: the test then still ends, and only
    /// fails.
    static constexpr std::chrono::seconds kGiveUpAfter{5};
};

} // namespace zuvo::testing
