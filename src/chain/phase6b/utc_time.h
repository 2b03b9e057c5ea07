#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zuvo::chain::phase6b {

/// A UTC time at microsecond precision: the times of lifecycle records.
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

/// A system-clock time cut down to whole microseconds.
UtcTime toUtcTime(std::chrono::system_clock::time_point time);

/// The ISO-8601 text of a record time: "2026-12-14T13:30:21.123Z", with three more digits of
/// microseconds only when they are not zero ("2026-12-14T13:30:21.123456Z").
std::string isoUtcText(UtcTime time);

/// Reads the form isoUtcText writes (a four-digit year, one to six fraction digits or none, and
/// "Z"); anything else is a FormatError.
UtcTime parseIsoUtc(std::string_view text);

/// Microseconds since the Unix epoch.
long long epochMicros(UtcTime time);

} // namespace zuvo::chain::phase6b
