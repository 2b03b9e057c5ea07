#pragma once

#include "platform/json/json.h"

#include <cstdint>
#include <string>

namespace zuvo::platform::rpc {

/// The node's answer to "state_getRuntimeVersion". `specVersion` and `transactionVersion`, which
/// payloads are signed with, must be u32 integers (a JSON integer or its text form) or the read
/// fails with a format error; the other numbers read as 0 when they are not JSON integers. `raw`
/// keeps the object as sent for checks that read it themselves.
struct RuntimeVersionInfo {
    std::string specName;
    std::string implName;
    uint32_t authoringVersion = 0;
    uint32_t specVersion = 0;
    uint32_t implVersion = 0;
    uint32_t transactionVersion = 0;
    uint32_t stateVersion = 0;
    json::Map raw;

    /// A result that is not a JSON object is a StateError.
    static RuntimeVersionInfo fromJson(const json::Value& result);
};

} // namespace zuvo::platform::rpc
