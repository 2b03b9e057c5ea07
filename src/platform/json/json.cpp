#include "platform/json/json.h"

#include "platform/errors/errors.h"
#include "platform/json/writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::platform::json {

using errors::FormatError;
using errors::StateError;

// Map ------------------------------------------------------------------------------------------

Map::Map(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
}

void Map::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

const Value* Map::find(std::string_view key) const {
    for (const auto& e : _entries) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

Value* Map::find(std::string_view key) {
    for (auto& e : _entries) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

const Value& Map::at(std::string_view key) const {
    if (const Value* v = find(key)) return *v;
    throw StateError("JSON map has no member \"" + std::string(key) + "\"");
}

bool Map::erase(std::string_view key) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->first == key) {
            _entries.erase(it);
            return true;
        }
    }
    return false;
}

bool Map::operator==(const Map& other) const {
    return _entries == other._entries;
}

// Value ----------------------------------------------------------------------------------------

Value::Value(unsigned long i) {
    if (i > static_cast<unsigned long>(INT64_MAX)) {
        _v = BigInt(i);
    } else {
        _v = static_cast<int64_t>(i);
    }
}

Value::Value(unsigned long long i) {
    if (i > static_cast<unsigned long long>(INT64_MAX)) {
        _v = BigInt(i);
    } else {
        _v = static_cast<int64_t>(i);
    }
}

namespace {
const char* _kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "int";
    case Value::Kind::BigInt: return "big integer";
    case Value::Kind::Double: return "double";
    case Value::Kind::String: return "string";
    case Value::Kind::List: return "list";
    case Value::Kind::Map: return "map";
    }
    return "?";
}

[[noreturn]] void _wrongKind(Value::Kind have, const char* want) {
    throw StateError(std::string("JSON value is a ") + _kindName(have) + ", not a " + want);
}
} // namespace

bool Value::asBool() const {
    if (!isBool()) _wrongKind(kind(), "bool");
    return std::get<bool>(_v);
}

int64_t Value::asInt() const {
    if (isInt()) return std::get<int64_t>(_v);
    if (isBigInt()) {
        const auto& b = std::get<BigInt>(_v);
        if (b >= INT64_MIN && b <= INT64_MAX) return static_cast<int64_t>(b);
    }
    _wrongKind(kind(), "int");
}

BigInt Value::asBigInt() const {
    if (isInt()) return BigInt(std::get<int64_t>(_v));
    if (isBigInt()) return std::get<BigInt>(_v);
    _wrongKind(kind(), "integer");
}

double Value::asDouble() const {
    if (isDouble()) return std::get<double>(_v);
    if (isInt()) return static_cast<double>(std::get<int64_t>(_v));
    _wrongKind(kind(), "double");
}

const std::string& Value::asString() const {
    if (!isString()) _wrongKind(kind(), "string");
    return std::get<std::string>(_v);
}

const List& Value::asList() const {
    if (!isList()) _wrongKind(kind(), "list");
    return std::get<List>(_v);
}

List& Value::asList() {
    if (!isList()) _wrongKind(kind(), "list");
    return std::get<List>(_v);
}

const Map& Value::asMap() const {
    if (!isMap()) _wrongKind(kind(), "map");
    return std::get<Map>(_v);
}

Map& Value::asMap() {
    if (!isMap()) _wrongKind(kind(), "map");
    return std::get<Map>(_v);
}

const Value* Value::find(std::string_view key) const {
    if (!isMap()) return nullptr;
    return std::get<Map>(_v).find(key);
}

bool Value::operator==(const Value& other) const {
    if (isInteger() && other.isInteger()) return asBigInt() == other.asBigInt();
    return _v == other._v;
}

// Writers ----------------------------------------------------------------------------------------

std::string toCompact(const Value& value) {
    std::string out;
    TextWriter writer(out);
    write(value, writer);
    return out;
}

std::string toIndented(const Value& value) {
    std::string out;
    TextWriter writer(out, 2);
    write(value, writer);
    return out;
}

// Parsing ----------------------------------------------------------------------------------------

namespace {

/// String literals at least this long whose bytes are all printable ASCII other than the
/// backslash are taken out of the text before nlohmann's lexer reads it. The lexer copies a
/// string byte by byte (twice over); for the hex of a runtime's metadata (about 900 kB) that
/// cost more than everything else about the reply. Such a literal means exactly its bytes, so
/// the tree is the same.
constexpr size_t kLiftedLength = 4096;

/// A literal taken out of the text: the how-manyth string literal of the text (keys counted)
/// and its bytes between the quotes.
struct _Lifted {
    size_t ordinal = 0;
    std::string_view bytes;
};

bool _plainByte(unsigned char c) {
    return c >= 0x20 && c < 0x7f && c != '\\';
}

/// How many bytes from the start are plain; checked in blocks, which the compiler vectorises.
size_t _plainPrefix(std::string_view bytes) {
    constexpr size_t kBlock = 64;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t k = 0;
    while (bytes.size() - k >= kBlock) {
        bool plain = true;
        for (size_t j = 0; j < kBlock; ++j) plain &= _plainByte(p[k + j]);
        if (!plain) break;
        k += kBlock;
    }
    while (k < bytes.size() && _plainByte(p[k])) ++k;
    return k;
}

/// The long plain literals of `text`, in order, and the text with each of them emptied (`""`)
/// in `reduced`. Text that ends inside a literal gives none: it is parsed as it is, to fail
/// as it should.
std::vector<_Lifted> _liftLongLiterals(std::string_view text, std::string& reduced) {
    std::vector<_Lifted> lifted;
    size_t copied = 0;
    size_t ordinal = 0;
    for (size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open), ++ordinal) {
        const size_t start = open + 1;
        size_t close = text.find('"', start);
        if (close == std::string_view::npos) return {};
        if (_plainPrefix(text.substr(start, close - start)) == close - start) {
            if (close - start >= kLiftedLength) {
                lifted.push_back({ordinal, text.substr(start, close - start)});
                reduced.append(text.substr(copied, start - copied));
                copied = close;
            }
        } else {
            // Escapes: the literal ends at the first quote that no backslash escapes.
            size_t i = start;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            if (i >= text.size()) return {};
            close = i;
        }
        open = close + 1;
    }
    if (!lifted.empty()) reduced.append(text.substr(copied));
    return lifted;
}

/// Builds our tree from nlohmann's SAX events, so that long integers keep every digit.
class _TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit _TreeBuilder(const std::vector<_Lifted>& lifted) : _lifted(lifted) {}

    Value result;

    bool null() override { return _add(Value(nullptr)); }
    bool boolean(bool v) override { return _add(Value(v)); }
    bool number_integer(number_integer_t v) override { return _add(Value(static_cast<long long>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return _add(Value(static_cast<unsigned long long>(v))); }
    bool number_float(number_float_t v, const string_t& raw) override {
        if (auto integer = parseDecimal(raw)) return _add(Value(std::move(*integer)));
        return _add(Value(static_cast<double>(v)));
    }
    bool string(string_t& v) override { return _add(Value(_literal(v))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        _stack.push_back({Value(Map{}), {}});
        return true;
    }
    bool key(string_t& k) override {
        _stack.back().key = _literal(k);
        return true;
    }
    bool end_object() override { return _close(); }
    bool start_array(std::size_t) override {
        _stack.push_back({Value(List{}), {}});
        return true;
    }
    bool end_array() override { return _close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        throw FormatError(std::string(ex.what()) + " (at byte " + std::to_string(position) + ")");
    }

private:
    struct Frame {
        Value value;
        std::string key;
    };

    /// The value of the next string literal: the lexer's, or the lifted bytes in its place.
    std::string _literal(string_t& lexed) {
        const size_t ordinal = _literals++;
        if (_nextLifted < _lifted.size() && _lifted[_nextLifted].ordinal == ordinal) {
            return std::string(_lifted[_nextLifted++].bytes);
        }
        return std::move(lexed);
    }

    bool _add(Value v) {
        if (_stack.empty()) {
            result = std::move(v);
            return true;
        }
        Frame& top = _stack.back();
        if (top.value.isList()) {
            top.value.asList().push_back(std::move(v));
        } else {
            top.value.asMap().set(std::move(top.key), std::move(v));
        }
        return true;
    }

    bool _close() {
        Value done = std::move(_stack.back().value);
        _stack.pop_back();
        return _add(std::move(done));
    }

    std::vector<Frame> _stack;
    const std::vector<_Lifted>& _lifted;
    size_t _nextLifted = 0;
    size_t _literals = 0;
};

Value _parse(std::string_view text, const std::vector<_Lifted>& lifted) {
    _TreeBuilder builder(lifted);
    try {
        const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
        if (!ok) throw FormatError("Invalid JSON text");
    } catch (const nlohmann::json::exception& e) {
        throw FormatError(e.what());
    }
    return std::move(builder.result);
}

} // namespace

std::optional<BigInt> parseDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // In pieces of 19 digits, each of which fits 64 bits.
    constexpr size_t kPieceDigits = 19;
    BigInt value = 0;
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, std::min(text.size(), kPieceDigits));
        uint64_t pieceValue = 0;
        uint64_t scale = 1;
        for (const char c : piece) {
            pieceValue = pieceValue * 10 + static_cast<uint64_t>(c - '0');
            scale *= 10;
        }
        value = value * scale + pieceValue;
        text.remove_prefix(piece.size());
    }
    if (negative) value = -value;
    return value;
}

Value parse(std::string_view text) {
    std::string reduced;
    const std::vector<_Lifted> lifted = _liftLongLiterals(text, reduced);
    if (lifted.empty()) return _parse(text, {});
    try {
        return _parse(reduced, lifted);
    } catch (const FormatError&) {
        // Malformed text fails as it is, so the error names its own positions.
        return _parse(text, {});
    }
}

} // namespace zuvo::platform::json
