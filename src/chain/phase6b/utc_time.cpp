/*
 * Converts UTC times at microsecond precision to and from ISO text ending in Z. The writer prints
 * three or six fraction digits, and the parser accepts none or one to six, so written text with a
 * four-digit year parses back to the same instant. Malformed text ends in a FormatError that
 * quotes it.
 */
#include "chain/phase6b/utc_time.h"

#include "platform/errors/errors.h"

#include <cstdio>

namespace zuvo::chain::phase6b {

using namespace std::chrono;

UtcTime toUtcTime(system_clock::time_point time) {
    return floor<microseconds>(time);
}

std::string isoUtcText(UtcTime time) {
    // Rounding down, not toward zero, keeps the time of day non-negative for instants before 1970.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const long long micros = clock.subseconds().count();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()), micros / 1000);
    std::string text = buffer;
    // The last three digits appear only when needed: 1500 microseconds give ".001500", 1000 give
    // ".001".
    if (micros % 1000 != 0) {
        std::snprintf(buffer, sizeof buffer, "%03lld", micros % 1000);
        text += buffer;
    }
    return text + "Z";
}

namespace {

[[noreturn]] void _badTime(std::string_view text) {
    throw platform::errors::FormatError("Invalid date format " + std::string(text));
}

/// The number written by `count` digits at `at`; -1 when one of them is not a digit.
int _digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

UtcTime parseIsoUtc(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.f{1,6}]Z
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text.back() != 'Z') {
        _badTime(text);
    }
    const int y = _digits(text, 0, 4), mo = _digits(text, 5, 2), d = _digits(text, 8, 2);
    const int h = _digits(text, 11, 2), mi = _digits(text, 14, 2), s = _digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || h > 23 || mi > 59 || s > 59) _badTime(text);
    long long micros = 0;
    const size_t fractionEnd = text.size() - 1;
    if (fractionEnd > 19) {
        // Digits between the dot and the Z; a bare dot gives 0 and is rejected.
        const size_t count = fractionEnd - 20;
        if (text[19] != '.' || count < 1 || count > 6) _badTime(text);
        const int fraction = _digits(text, 20, count);
        if (fraction < 0) _badTime(text);
        micros = fraction;
        // Scales to microseconds: ".5" is read as 5 and becomes 500000.
        for (size_t i = count; i < 6; ++i) micros *= 10;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches what the digit checks let through, such as month 13 or 30 February.
    if (!date.ok()) _badTime(text);
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

long long epochMicros(UtcTime time) {
    return time.time_since_epoch().count();
}

} // namespace zuvo::chain::phase6b
