/*
 * Turns a stream of JSON events into text or into a value tree. A depth-first walk over an
 * existing tree can produce the events, and code can also call a sink directly. The text side
 * decides separators just before each item, from its depth and two flags; the tree side keeps a
 * stack of open containers and attaches each one to its parent when it closes. Both need every
 * begin matched by its end, and in a map a key right before each value.
 */
#include "platform/json/writer.h"

#include "platform/json/quoted.h"

#include "platform/errors/errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zuvo::platform::json {

// The general form, built from the other events. TextWriter comes back to it when indenting, so
// that each byte gets its own line.
void Sink::bytes(std::span<const uint8_t> bytes) {
    beginList();
    for (const uint8_t b : bytes) integer(b);
    endList();
}

// Members and elements go out in stored order. Each level of nesting is one more call, so stack
// use grows with the depth of the tree.
void write(const Value& value, Sink& sink) {
    switch (value.kind()) {
    case Value::Kind::Null: sink.null(); break;
    case Value::Kind::Bool: sink.boolean(value.asBool()); break;
    case Value::Kind::Int: sink.integer(value.asInt()); break;
    case Value::Kind::BigInt: sink.bigInteger(value.asBigInt()); break;
    case Value::Kind::Double: sink.number(value.asDouble()); break;
    case Value::Kind::String: sink.string(value.asString()); break;
    case Value::Kind::List:
        sink.beginList();
        for (const Value& item : value.asList()) write(item, sink);
        sink.endList();
        break;
    case Value::Kind::Map:
        sink.beginMap();
        for (const auto& [key, item] : value.asMap()) {
            sink.key(key);
            write(item, sink);
        }
        sink.endMap();
        break;
    }
}

// TextWriter -------------------------------------------------------------------------------------

namespace {

/// Characters of a string that are written escaped.
constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();


/// "0" to "255", each with its length.
struct ByteText {
    char chars[3];
    uint8_t length;
};
constexpr std::array<ByteText, 256> kByteTexts = [] {
    std::array<ByteText, 256> table{};
    for (int b = 0; b < 256; ++b) {
        ByteText& t = table[b];
        if (b >= 100) t = {{char('0' + b / 100), char('0' + b / 10 % 10), char('0' + b % 10)}, 3};
        else if (b >= 10) t = {{char('0' + b / 10), char('0' + b % 10), 0}, 2};
        else t = {{char('0' + b), 0, 0}, 1};
    }
    return table;
}();

// Two 64-bit limbs at once (the compiler's 128-bit integer, a GNU extension of g++ and clang).
__extension__ typedef unsigned __int128 TwoLimbs;

/// The decimal digits of a non-negative value below 2^128.
void _appendDecimal(std::string& out, TwoLimbs value) {
    // The largest power of ten that fits 64 bits, so a remainder by it fits too.
    constexpr uint64_t kChunk = 10'000'000'000'000'000'000ULL; // 10^19, 19 digits
    if (value <= UINT64_MAX) {
        char buf[20];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(value)).ptr;
        out.append(buf, end);
        return;
    }
    // The higher digits go first. The quotient can itself exceed 64 bits, since 2^128 / 10^19 is
    // about 3.4 * 10^19, so this may recurse twice.
    _appendDecimal(out, value / kChunk);
    char buf[20];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(value % kChunk)).ptr;
    // A lower chunk must keep its leading zeros: 2 * 10^19 splits into 2 and 0, and the 0 needs 18
    // more zeros before it.
    out.append(19 - static_cast<size_t>(end - buf), '0');
    out.append(buf, end);
}

} // namespace

// Copies unescaped runs whole and breaks them only at a character that needs an escape: for a"b it
// appends a, then the escaped quote, then b. Bytes from 0x80 up pass through unchanged and are not
// checked as UTF-8 here.
void appendQuoted(std::string& out, std::string_view s) {
    // Room for a long string (the hex of a runtime's metadata) and what usually follows it:
    // growing the text for its closing quote or bracket would copy all of it again.
    constexpr size_t kLong = 4096;
    if (s.size() >= kLong && out.capacity() - out.size() < s.size() + 2) out.reserve(out.size() + s.size() + 256);
    out.push_back('"');
    size_t plain = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kEscaped[c]) continue;
        out.append(s.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
        }
    }
    out.append(s.substr(plain));
    out.push_back('"');
}

void TextWriter::_newline(int depth) {
    if (_indent <= 0) return;
    _out.push_back('\n');
    _out.append(static_cast<size_t>(_indent * depth), ' ');
}

// Each value and key passes through here before it writes anything. A value after a key stays on
// the key's line with no comma, because the key already took the separator.
void TextWriter::_beforeItem() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_depth == 0) return;
    if (!_first) _out.push_back(',');
    _first = false;
    _newline(_depth);
}

void TextWriter::null() {
    _beforeItem();
    _out += "null";
}

void TextWriter::boolean(bool value) {
    _beforeItem();
    _out += value ? "true" : "false";
}

void TextWriter::integer(int64_t value) {
    _beforeItem();
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    _out.append(buf, end);
}

void TextWriter::bigInteger(const BigInt& value) {
    _beforeItem();
    _out.push_back('"');
    // Values of up to two limbs (every u64 and u128 of the runtime) without the library's
    // general conversion; its text is the same.
    const auto& backend = value.backend();
    // Negative values take the general conversion, as the limbs hold only the magnitude.
    if (!backend.sign() && backend.size() <= 2 && sizeof(*backend.limbs()) == 8) {
        TwoLimbs v = backend.limbs()[0];
        if (backend.size() == 2) v |= static_cast<TwoLimbs>(backend.limbs()[1]) << 64;
        _appendDecimal(_out, v);
    } else {
        _out += value.str();
    }
    _out.push_back('"');
}

void TextWriter::number(double value) {
    _beforeItem();
    // JSON has no NaN or infinity, so either becomes null and reads back as null.
    if (!std::isfinite(value)) {
        _out += "null";
        return;
    }
    char buf[32];
    // Seventeen significant digits are enough to restore any IEEE double exactly; 0.1 comes out as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    _out += buf;
}

void TextWriter::string(std::string_view text) {
    _beforeItem();
    appendQuoted(_out, text);
}

void TextWriter::bytes(std::span<const uint8_t> bytes) {
    if (_indent > 0) {
        Sink::bytes(bytes);
        return;
    }
    _beforeItem();
    // At most four characters a byte: its digits and a comma (or the brackets).
    const size_t start = _out.size();
    _out.resize(start + 2 + 4 * bytes.size());
    char* p = _out.data() + start;
    *p++ = '[';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) *p++ = ',';
        const ByteText& t = kByteTexts[bytes[i]];
        // Copying three characters whatever the length avoids a branch. The surplus is overwritten
        // by what comes next or cut off at the end, and stays within the room reserved above.
        p[0] = t.chars[0];
        p[1] = t.chars[1];
        p[2] = t.chars[2];
        p += t.length;
    }
    *p++ = ']';
    // Trims the unused room: the bytes 7 and 200 reserve 10 characters, but [7,200] takes 7.
    _out.resize(static_cast<size_t>(p - _out.data()));
}

void TextWriter::beginList() {
    _beforeItem();
    _out.push_back('[');
    ++_depth;
    _first = true;
}

void TextWriter::endList() {
    --_depth;
    // If nothing was written since the opening bracket, the list is empty and stays [] on one
    // line, even when indenting.
    if (!_first) _newline(_depth);
    // One flag serves all depths. Clearing it tells the enclosing container that it now has an
    // item, so its next one gets a comma.
    _first = false;
    _out.push_back(']');
}

void TextWriter::beginMap() {
    _beforeItem();
    _out.push_back('{');
    ++_depth;
    _first = true;
}

void TextWriter::key(std::string_view key) {
    _beforeItem();
    appendQuoted(_out, key);
    _out += _indent > 0 ? ": " : ":";
    // Cleared by the next value, which must follow directly.
    _afterKey = true;
}

void TextWriter::endMap() {
    --_depth;
    if (!_first) _newline(_depth);
    _first = false;
    _out.push_back('}');
}

// TreeBuilder ------------------------------------------------------------------------------------

void TreeBuilder::_add(Value value) {
    // With no container open, the value is the whole result; a later top-level value would replace
    // it.
    if (_open.empty()) {
        _result = std::move(value);
        return;
    }
    // A repeated key replaces the earlier value but keeps its place, as Map::set does, whereas
    // TextWriter would write both members.
    Frame& top = _open.back();
    if (top.value.isList()) top.value.asList().push_back(std::move(value));
    else top.value.asMap().set(std::move(top.key), std::move(value));
}

void TreeBuilder::_close() {
    // The finished container must leave the stack before it is added, or it would be added to
    // itself instead of its parent.
    Value done = std::move(_open.back().value);
    _open.pop_back();
    _add(std::move(done));
}

void TreeBuilder::null() { _add(Value(nullptr)); }
void TreeBuilder::boolean(bool value) { _add(Value(value)); }
void TreeBuilder::integer(int64_t value) { _add(Value(static_cast<long long>(value))); }
void TreeBuilder::bigInteger(const BigInt& value) { _add(Value(value)); }
void TreeBuilder::number(double value) { _add(Value(value)); }
void TreeBuilder::string(std::string_view text) { _add(Value(text)); }

void TreeBuilder::bytes(std::span<const uint8_t> bytes) {
    List list;
    list.reserve(bytes.size());
    for (const uint8_t b : bytes) list.emplace_back(static_cast<int>(b));
    _add(Value(std::move(list)));
}

void TreeBuilder::beginList() { _open.push_back({Value(List{}), {}}); }
void TreeBuilder::endList() { _close(); }
void TreeBuilder::beginMap() { _open.push_back({Value(Map{}), {}}); }
// Held in the open map's frame until its value arrives. A nested container has a frame of its own,
// so its keys don't disturb this one.
void TreeBuilder::key(std::string_view key) { _open.back().key = std::string(key); }
void TreeBuilder::endMap() { _close(); }

Value TreeBuilder::take() {
    // An open container is not yet attached to anything, so taking the result now would lose it.
    if (!_open.empty()) throw errors::StateError("JSON value taken before its lists and maps were closed");
    return std::move(_result);
}

} // namespace zuvo::platform::json
