/*
 * Masks secrets in JSON trees, brings error texts to one short line, and writes JSON in a
 * canonical form, with a 64-bit hash offered beside it. _safeMap and _safeValue call each other
 * down the tree: a sensitive key masks its whole value, otherwise texts and big integers are
 * tested with the nearest key as context. The text tests expect trimmed input, which
 * _mustRedactText supplies. _safeFields only reshapes values and applies no masking. The word
 * tables are built once and then only read.
 */
#include "chain/phase6b/redaction.h"

#include "platform/errors/errors.h"
#include "platform/json/quoted.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace zuvo::chain::phase6b {

namespace {

// UTF-8 -----------------------------------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

/// The code point at `at`, moving `at` past it; a byte that starts no well-formed sequence reads
/// as U+FFFD and moves one byte.
char32_t _nextCodePoint(std::string_view text, size_t& at) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons. The caller must pass `at` below the text's size.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this sequence length. It exposes overlong forms: C0 AF
    // decodes to 0x2F, below 0x80, and is refused.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // Checked before the loop reads ahead, so a sequence cut off by the end of the text is not
    // read past it.
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read afresh:
            // E2 41 gives U+FFFD and then "A".
            ++at;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return cp;
}

// The reverse of _nextCodePoint, and it expects a code point as that function returns it, since it
// tests none itself. U+FFFD becomes EF BF BD.
void _appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

/// The text as UTF-16 code units, for ordering keys as texts are ordered by code unit.
std::u16string _utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const char32_t cp = _nextCodePoint(text, at);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Splits the 20 bits above 0x10000 into a surrogate pair: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

/// White space as the patterns' \s and trimming know it.
bool _isWhiteSpace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

/// Byte length of the white space starting at `at` (0 when none).
size_t _whiteSpaceAt(std::string_view text, size_t at) {
    size_t next = at;
    const char32_t cp = _nextCodePoint(text, next);
    return _isWhiteSpace(cp) ? next - at : 0;
}

// Returns a view into `text`, so the caller's text must outlive the result. A text of white space
// alone gives an empty view.
std::string_view _trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t n = _whiteSpaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        // The character must be white space and also reach exactly to `end`. For C2 A0 the step
        // back lands on C2 and both lengths are 2; stray continuation bytes read as U+FFFD and
        // stop the trimming.
        if (_whiteSpaceAt(text, start) != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Text tests ------------------------------------------------------------------------------------

bool _isLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool _isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Every spelling of a label made of `first` and, optionally or always, `second`: joined
/// directly or by one space, underscore or hyphen (or only the `separators` given).
void _addJoined(std::vector<std::string>& out, std::string_view first, std::string_view second,
                std::string_view separators = " _-") {
    out.push_back(std::string(first) + std::string(second));
    // "api" and "key" give "apikey" and, with the default separators, "api key", "api_key" and
    // "api-key".
    for (char separator : separators) out.push_back(std::string(first) + separator + std::string(second));
}

// Labels must be lower case, because they are compared with lower-cased text. They match as whole
// words, so "credentials" needs its own entry beside "credential".
const std::vector<std::string>& _secretLabels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out{"mnemonic", "seed", "pin", "passcode", "password", "passphrase", "biometric",
                                     "authorization", "credential", "credentials"};
        _addJoined(out, "seed", "phrase");
        _addJoined(out, "recovery", "phrase");
        _addJoined(out, "private", "key");
        _addJoined(out, "secret", "key");
        _addJoined(out, "pin", "code");
        _addJoined(out, "secure", "storage");
        _addJoined(out, "api", "key");
        _addJoined(out, "access", "token");
        _addJoined(out, "auth", "token");
        _addJoined(out, "bearer", "token");
        _addJoined(out, "refresh", "token");
        _addJoined(out, "authorization", "header");
        _addJoined(out, "client", "secret");
        return out;
    }();
    return labels;
}

// Query parameter names, also in lower case. They are joined without the space variant that the
// labels have.
const std::vector<std::string>& _credentialParameters() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out{"token"};
        _addJoined(out, "api", "key", "_-");
        _addJoined(out, "access", "token", "_-");
        _addJoined(out, "auth", "token", "_-");
        _addJoined(out, "client", "secret", "_-");
        return out;
    }();
    return names;
}

/// A secret label stands at the start or after a character that is not an ASCII letter or
/// digit, and ends the text or is followed by such a character (case ignored, ASCII only).
bool _hasSecretLabel(std::string_view trimmed) {
    const std::string t = asciiLower(trimmed);
    for (size_t at = 0; at < t.size(); ++at) {
        // A label must not begin inside a word: "opinion" contains "pin" but does not match, while
        // "my pin: 1" does.
        if (at > 0 && _isLowerAlnum(t[at - 1])) continue;
        for (const auto& label : _secretLabels()) {
            if (t.compare(at, label.size(), label) != 0) continue;
            const size_t end = at + label.size();
            // A failed end test does not finish the search at this position: in "seedphrase" the
            // label "seed" is followed by a letter, but the longer label matches later in the
            // list.
            if (end == t.size() || !_isLowerAlnum(t[end])) return true;
        }
    }
    return false;
}

/// 12, 15, 18, 21 or 24 words between runs of white space, each of 2 to 12 lower-case letters.
bool _hasPhraseShape(std::string_view trimmed) {
    size_t words = 0;
    size_t at = 0;
    while (at < trimmed.size()) {
        size_t letters = 0;
        // Stepping one byte at a time is enough, since anything other than an ASCII lower-case
        // letter or white space ends the test at once.
        while (at < trimmed.size() && _whiteSpaceAt(trimmed, at) == 0) {
            const char c = trimmed[at];
            if (c < 'a' || c > 'z') return false;
            ++letters;
            ++at;
        }
        // Leading white space would count as a word of no letters and fail here, which is why the
        // text must be trimmed. The words are judged by shape alone, not against a word list.
        if (letters < 2 || letters > 12) return false;
        ++words;
        while (at < trimmed.size()) {
            const size_t n = _whiteSpaceAt(trimmed, at);
            if (n == 0) break;
            at += n;
        }
    }
    return words == 12 || words == 15 || words == 18 || words == 21 || words == 24;
}

/// A text that begins with a URI scheme, "://" and user information ending in "@" before any
/// "/" or white space, or that holds a token-like query parameter anywhere.
bool _isCredentialUri(std::string_view trimmed) {
    const std::string t = asciiLower(trimmed);
    if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') {
        size_t at = 1;
        while (at < t.size() && (_isLowerAlnum(t[at]) || t[at] == '+' || t[at] == '.' || t[at] == '-')) ++at;
        // `at` may equal the text's size here; compare allows that position and then sees an empty
        // piece.
        if (t.compare(at, 3, "://") == 0) {
            at += 3;
            const size_t userStart = at;
            while (at < t.size() && t[at] != '/' && t[at] != '@' && _whiteSpaceAt(t, at) == 0) ++at;
            if (at > userStart && at < t.size() && t[at] == '@') return true;
        }
    }
    for (size_t at = 0; at < t.size(); ++at) {
        if (t[at] != '?' && t[at] != '&') continue;
        for (const auto& name : _credentialParameters()) {
            // The equals sign must follow the name directly, so "?token=1" matches and "?tokens=1"
            // does not. The size test keeps the read of that character within the text.
            if (t.compare(at + 1, name.size(), name) == 0 && at + 1 + name.size() < t.size() &&
                t[at + 1 + name.size()] == '=') {
                return true;
            }
        }
    }
    return false;
}

/// An optional lower-case "0x" and then, to the end, 64 to 128 hex digits of either case.
bool _isHexKeyMaterial(std::string_view trimmed) {
    std::string_view digits = trimmed;
    if (digits.substr(0, 2) == "0x") digits.remove_prefix(2);
    // The prefix is not counted: "0x" with 64 digits is 66 characters long and still matches. 64
    // digits spell 32 bytes, 128 spell 64.
    if (digits.size() < 64 || digits.size() > 128) return false;
    return std::all_of(digits.begin(), digits.end(), _isHexDigit);
}

/// Lower-cased with the full Unicode mapping, then only ASCII lower-case letters and digits
/// kept: "PİN" (its dotted capital lower-cases to "i" and a combining dot) and "private\u212Aey"
/// (the Kelvin sign lower-cases to "k") name the sensitive keys they look like.
std::string _normalizedKey(std::string_view key) {
    std::string out;
    // For pure ASCII the plain loop gives the same result as the Unicode mapping and avoids the
    // conversion. "Private-Key" becomes "privatekey".
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (char c : key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (_isLowerAlnum(c)) out.push_back(c);
        }
        return out;
    }
    const QString lower = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toLower();
    for (const QChar c : lower) {
        const char16_t unit = c.unicode();
        // The range test has to come before the narrowing cast, or U+0161 would be cut to 0x61 and
        // pass as "a".
        if (unit < 0x80 && _isLowerAlnum(static_cast<char>(unit))) out.push_back(static_cast<char>(unit));
    }
    return out;
}

// The match is exact, so entries must be in normalized form: "apiKey", "API-Key" and "api_key" all
// arrive as "apikey". Keep the array size equal to the number of entries; a spare slot would be an
// empty text and match keys that normalize to nothing.
bool _isSensitiveKey(const std::string& normalized) {
    static constexpr std::array<std::string_view, 22> kSensitive{
        "mnemonic",    "seed",        "seedphrase",  "recoveryphrase", "privatekey",   "secretkey",
        "password",    "passphrase",  "pin",         "signedextrinsic", "rawextrinsic", "apikey",
        "apitoken",    "accesstoken", "authtoken",   "bearertoken",    "refreshtoken", "authorization",
        "authorizationheader", "clientsecret", "credential", "credentials"};
    return std::find(kSensitive.begin(), kSensitive.end(), normalized) != kSensitive.end();
}

bool _isPublicContextKey(std::string_view key) {
    static constexpr std::array<std::string_view, 5> kPublic{"noncanonicalstoredevidence", "unavailableevidence",
                                                             "submitter", "publickey", "publicaddress"};
    const std::string normalized = _normalizedKey(key);
    const std::string_view n = normalized;
    // Covers keys such as "blockHash" or "tx_hashes", whose long hex values identify things and
    // are meant to stay readable.
    if (n.ends_with("hash") || n.ends_with("hashes")) return true;
    return std::find(kPublic.begin(), kPublic.end(), n) != kPublic.end();
}

// The key can lift only the hex rule. 64 hex digits stay under "blockHash" and are masked under
// "note", but a text with a secret label is masked under either key.
bool _mustRedactText(std::string_view text, std::string_view key) {
    const std::string_view t = _trim(text);
    return _hasSecretLabel(t) || _hasPhraseShape(t) || _isCredentialUri(t) ||
           (_isHexKeyMaterial(t) && !_isPublicContextKey(key));
}

// Canonical JSON --------------------------------------------------------------------------------


void _writeCanonical(std::string& out, const json::Value& value) {
    switch (value.kind()) {
    case json::Value::Kind::Null: out += "null"; break;
    case json::Value::Kind::Bool: out += value.asBool() ? "true" : "false"; break;
    case json::Value::Kind::Int: out += std::to_string(value.asInt()); break;
    // A big integer is written as quoted decimal text, so it gives the same output as a string
    // holding those digits.
    case json::Value::Kind::BigInt: json::appendQuoted(out, value.asBigInt().str()); break;
    case json::Value::Kind::Double: {
        char buffer[64];
        // to_chars writes the shortest text that reads back to the same double, whatever the
        // locale. It adds no terminating zero, so the end comes from result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.asDouble());
        out.append(buffer, result.ptr);
        break;
    }
    case json::Value::Kind::String: json::appendQuoted(out, value.asString()); break;
    case json::Value::Kind::List: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value.asList()) {
            if (!first) out.push_back(',');
            first = false;
            _writeCanonical(out, item);
        }
        out.push_back(']');
        break;
    }
    case json::Value::Kind::Map: {
        const auto& entries = value.asMap().entries();
        // Pairs each sort key with a pointer to its entry, so values are not copied; the pointers
        // hold because the map is not changed meanwhile.
        std::vector<std::pair<std::u16string, const json::Map::Entry*>> sorted;
        sorted.reserve(entries.size());
        for (const auto& entry : entries) sorted.emplace_back(_utf16(entry.first), &entry);
        // UTF-16 order differs from byte order: U+1F600 starts with unit D83D and sorts before
        // U+FFFD, though its UTF-8 bytes sort after it. Another comparison here would change the
        // canonical text.
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out.push_back('{');
        bool first = true;
        for (const auto& [units, entry] : sorted) {
            if (!first) out.push_back(',');
            first = false;
            json::appendQuoted(out, entry->first);
            out.push_back(':');
            _writeCanonical(out, entry->second);
        }
        out.push_back('}');
        break;
    }
    }
}

// Rebuilds lists and maps at every depth so that each big integer becomes its decimal text; other
// values are returned as they are.
json::Value _convertField(const json::Value& value) {
    switch (value.kind()) {
    case json::Value::Kind::BigInt: return value.asBigInt().str();
    case json::Value::Kind::List: {
        json::List items;
        items.reserve(value.asList().size());
        for (const auto& item : value.asList()) items.push_back(_convertField(item));
        return items;
    }
    case json::Value::Kind::Map: {
        json::Map map;
        for (const auto& [key, item] : value.asMap()) map.set(key, _convertField(item));
        return map;
    }
    default: return value;
    }
}

} // namespace

json::Map _safeMap(const json::Map& map) {
    json::Map out;
    for (const auto& [key, value] : map) {
        // The key is judged before the value is looked at, so a map or list under "credentials" is
        // replaced as a whole by the marker.
        if (_isSensitiveKey(_normalizedKey(key))) {
            out.set(key, std::string(kRedactedMarker));
        } else {
            out.set(key, _safeValue(value, key));
        }
    }
    return out;
}

json::Value _safeValue(const json::Value& value, std::string_view key) {
    switch (value.kind()) {
    // These kinds need no text test: a 64-bit integer has at most 19 digits, far below the 64 the
    // hex rule asks for.
    case json::Value::Kind::Null:
    case json::Value::Kind::Bool:
    case json::Value::Kind::Int:
    case json::Value::Kind::Double: return value;
    case json::Value::Kind::String:
        if (_mustRedactText(value.asString(), key)) return std::string(kRedactedMarker);
        return value;
    case json::Value::Kind::BigInt: {
        // Its decimal text passes the text tests too, so that redacting the result again changes
        // nothing: 64 or more digits would otherwise be kept now and redacted when read back.
        std::string digits = value.asBigInt().str();
        if (_mustRedactText(digits, key)) return std::string(kRedactedMarker);
        return digits;
    }
    // A nested map judges its values by its own keys; the outer key no longer counts.
    case json::Value::Kind::Map: return _safeMap(value.asMap());
    case json::Value::Kind::List: {
        json::List items;
        items.reserve(value.asList().size());
        // Items are judged under the list's key, so long hex values in a list named "hashes"
        // remain.
        for (const auto& item : value.asList()) items.push_back(_safeValue(item, key));
        return items;
    }
    }
    return value;
}

// Works on shape alone, meaning line breaks, encoding and length; the redaction tests play no part
// here.
std::string _safeErrorText(std::string_view errorText) {
    constexpr size_t kLimit = 200;
    // One line, well-formed UTF-8.
    std::string line;
    line.reserve(errorText.size());
    bool inBreak = false;
    for (size_t at = 0; at < errorText.size();) {
        const char32_t cp = _nextCodePoint(errorText, at);
        if (cp == '\r' || cp == '\n') {
            // A run of line breaks becomes one space: "a\r\n\nb" gives "a b".
            if (!inBreak) line.push_back(' ');
            inBreak = true;
            continue;
        }
        inBreak = false;
        // Writing the code point back replaces each malformed byte with the three bytes of U+FFFD,
        // so `line` can grow longer than the input.
        _appendUtf8(line, cp);
    }
    // Trimming comes before counting, so blanks at the edges use up none of the limit.
    const std::string_view trimmed = _trim(line);
    // Cut after at most 200 UTF-16 code units, never inside a character.
    size_t units = 0;
    for (size_t at = 0; at < trimmed.size();) {
        size_t next = at;
        const char32_t cp = _nextCodePoint(trimmed, next);
        const size_t width = cp >= 0x10000 ? 2 : 1;
        // Tested before the character is counted: after 199 units a two-unit character would make
        // 201, so the cut falls before it. The dots come on top of the limit, and a text of
        // exactly 200 units is returned whole.
        if (units + width > kLimit) return std::string(trimmed.substr(0, at)) + "...";
        units += width;
        at = next;
    }
    return std::string(trimmed);
}

// Both exception overloads get their message from errorText and pass it on, so the same line and
// length rules apply to all three.
std::string _safeErrorText(const std::exception& error) {
    return _safeErrorText(platform::errors::errorText(error));
}

std::string _safeErrorText(const std::exception_ptr& error) {
    return _safeErrorText(platform::errors::errorText(error));
}

json::Map _safeFields(const json::Value& value) {
    // Callers get a map in every case: a bare 5 becomes {"value": 5}.
    if (!value.isMap()) return json::Map{{"value", _convertField(value)}};
    return _convertField(value).asMap();
}

// Key order in the input does not matter: {"b":1,"a":2} and {"a":2,"b":1} both give {"a":2,"b":1},
// at every depth.
std::string canonicalJson(const json::Value& value) {
    std::string out;
    _writeCanonical(out, value);
    return out;
}

// FNV-1a: the XOR comes before the multiplication, and the product wraps modulo 2^64, which is
// defined for unsigned types. Empty input returns the start value. It is not a cryptographic hash.
uint64_t fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Without the cast a signed char from 0x80 up would be sign-extended and flip the upper
        // bits too, giving platform-dependent hashes.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Changes only the bytes A to Z, independent of locale. Length and multi-byte characters stay
// intact, so the result can still be decoded as UTF-8 and offsets match the original.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace zuvo::chain::phase6b
