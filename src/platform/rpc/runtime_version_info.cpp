#include "platform/rpc/runtime_version_info.h"

#include "platform/errors/errors.h"

#include <limits>

namespace zuvo::platform::rpc {
namespace {

std::string _text(const json::Map& map, std::string_view key) {
    const auto* value = map.find(key);
    return value && value->isString() ? value->asString() : std::string();
}

uint32_t _u32(const json::Map& map, std::string_view key) {
    const auto* value = map.find(key);
    if (!value || !value->isInt()) return 0;
    const int64_t n = value->asInt();
    if (n < 0 || n > std::numeric_limits<uint32_t>::max()) return 0;
    return static_cast<uint32_t>(n);
}

} // namespace

RuntimeVersionInfo RuntimeVersionInfo::fromJson(const json::Value& result) {
    if (!result.isMap()) throw errors::StateError("state_getRuntimeVersion returned an invalid response.");
    const auto& map = result.asMap();
    RuntimeVersionInfo info;
    info.specName = _text(map, "specName");
    info.implName = _text(map, "implName");
    info.authoringVersion = _u32(map, "authoringVersion");
    info.specVersion = _u32(map, "specVersion");
    info.implVersion = _u32(map, "implVersion");
    info.transactionVersion = _u32(map, "transactionVersion");
    info.stateVersion = _u32(map, "stateVersion");
    info.raw = map;
    return info;
}

} // namespace zuvo::platform::rpc
