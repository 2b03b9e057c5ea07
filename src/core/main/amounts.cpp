/*
 * Converts between decimal coin text and whole base units, using arbitrary-precision integers
 * throughout so that no floating-point rounding enters. Parsing and formatting share the scale of
 * 18 decimals, and the range check is separate because parsing sets no upper limit.
 */
#include "core/main/amounts.h"

#include "core/main/text.h"
#include "platform/json/json.h"

#include <algorithm>
#include <cstdint>

namespace zuvo::core {

namespace {

constexpr size_t kDecimals = 18;

// True for empty text too, which lets "5." through with no fraction digits.
bool _isAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

const Amount& kZuvoUnit() {
    static const Amount unit = boost::multiprecision::pow(Amount(10), static_cast<unsigned>(kDecimals));
    return unit;
}

std::optional<Amount> parseZuvoToUnits(std::string_view input) {
    // 1. Trimmed; empty gives none.
    const std::string text = trimmed(input);
    if (text.empty()) return std::nullopt;

    // 2. One leading minus sign, nothing trimmed after it.
    std::string_view rest = text;
    const bool negative = rest.front() == '-';
    if (negative) rest.remove_prefix(1);

    // 3. At most one point.
    const auto point = rest.find('.');
    // "1.2.3" stops here. Without a point, substr(0, npos) below takes the whole text.
    if (point != std::string_view::npos && rest.find('.', point + 1) != std::string_view::npos) return std::nullopt;
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);

    // 4. and 5. ASCII digits only; an empty whole part counts as 0.
    if (whole.empty()) whole = "0";
    if (!_isAsciiDigits(whole) || !_isAsciiDigits(fraction)) return std::nullopt;

    // 6. The fraction cut (never rounded) or padded to exactly 18 digits.
    std::string digits(fraction.substr(0, std::min(fraction.size(), kDecimals)));
    // "1.5" gives "5" and 17 zeros, so the digits read directly as base units.
    digits.resize(kDecimals, '0');

    // 7. whole × 10^18 + fraction.
    Amount amount = *platform::json::parseDecimal(whole) * kZuvoUnit() + *platform::json::parseDecimal(digits);
    // The sign goes on last so it covers the fraction as well: in "-0.5" the whole part is 0 and
    // could not carry it.
    if (negative) amount = -amount;
    return amount;
}

bool fitsChainBalance(const Amount& amount) {
    static const Amount largest = (Amount(1) << 128) - 1;
    return amount >= 0 && amount <= largest;
}

std::string formatZuvo(const std::optional<Amount>& amount) {
    if (!amount) return "0";
    const bool negative = *amount < 0;
    const Amount magnitude = boost::multiprecision::abs(*amount);
    const Amount whole = magnitude / kZuvoUnit();
    // Below 10^18, so it has at most 18 digits and the padding count cannot go negative.
    const Amount remainder = magnitude - whole * kZuvoUnit();
    std::string out = negative ? "-" : "";
    out += whole.str();
    if (remainder == 0) return out;
    std::string fraction = remainder.str();
    fraction.insert(0, kDecimals - fraction.size(), '0');
    // For 0.05 the remainder has 17 digits, is padded to "05" and 16 zeros, and is cut to "05". A
    // nonzero digit is certain after the check above.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return out + "." + fraction;
}

} // namespace zuvo::core
