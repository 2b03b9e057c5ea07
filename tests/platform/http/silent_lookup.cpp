#include "silent_lookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

struct Held {
    std::mutex mutex;
    std::condition_variable changed;
    bool silent = false;
    int started = 0;
    int waiting = 0;
};

Held& held() {
    static Held* const state = new Held;  // never freed: a lookup thread may outlive the tests
    return *state;
}

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

} // namespace

// Takes the place of the C library's getaddrinfo in this test program (the linker exports it, so
// libcurl's resolver thread calls it); everything but the silent name goes on to the real one.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!node || std::strcmp(node, zuvo::testing::SilentLookup::kName) != 0) return real(node, service, hints, result);
    Held& h = held();
    std::unique_lock lock(h.mutex);
    ++h.started;
    ++h.waiting;
    h.changed.wait_for(lock, zuvo::testing::SilentLookup::kGiveUpAfter, [&] { return !h.silent; });
    --h.waiting;
    h.changed.notify_all();
    return EAI_AGAIN;
}

namespace zuvo::testing {

SilentLookup::SilentLookup() {
    std::lock_guard lock(held().mutex);
    held().silent = true;
    held().started = 0;
}

SilentLookup::~SilentLookup() {
    Held& h = held();
    std::unique_lock lock(h.mutex);
    h.silent = false;
    h.changed.notify_all();
    h.changed.wait_for(lock, kGiveUpAfter, [&] { return h.waiting == 0; });
}

int SilentLookup::started() const {
    std::lock_guard lock(held().mutex);
    return held().started;
}

} // namespace zuvo::testing
