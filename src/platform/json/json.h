#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

/// The wallet's JSON value tree: null, bool, platform integer, arbitrary-precision integer,
/// floating point (parsed input only), text, list and insertion-ordered map.
namespace zuvo::platform::json {

using BigInt = boost::multiprecision::cpp_int;

class Value;
using List = std::vector<Value>;

/// A map that keeps its keys in insertion order; assigning an existing key keeps its place.
class Map {
public:
    using Entry = std::pair<std::string, Value>;

    Map() = default;
    Map(std::initializer_list<Entry> entries);

    /// Inserts or replaces; a replaced key keeps its position.
    void set(std::string key, Value value);
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The value at key; a missing key is a StateError.
    const Value& at(std::string_view key) const;
    bool erase(std::string_view key);

    size_t size() const noexcept;
    bool empty() const noexcept;
    std::vector<Entry>::const_iterator begin() const noexcept;
    std::vector<Entry>::const_iterator end() const noexcept;
    const std::vector<Entry>& entries() const noexcept { return _entries; }

    bool operator==(const Map& other) const;

private:
    std::vector<Entry> _entries;
};

class Value {
public:
    enum class Kind { Null, Bool, Int, BigInt, Double, String, List, Map };

    Value() : _v(nullptr) {}
    Value(std::nullptr_t) : _v(nullptr) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned i) : _v(static_cast<int64_t>(i)) {}
    Value(long i) : _v(static_cast<int64_t>(i)) {}
    Value(long long i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(BigInt i) : _v(std::move(i)) {}
    Value(double d) : _v(d) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(List l) : _v(std::move(l)) {}
    Value(Map m) : _v(std::move(m)) {}

    Kind kind() const noexcept { return static_cast<Kind>(_v.index()); }
    bool isNull() const noexcept { return kind() == Kind::Null; }
    bool isBool() const noexcept { return kind() == Kind::Bool; }
    bool isInt() const noexcept { return kind() == Kind::Int; }
    bool isBigInt() const noexcept { return kind() == Kind::BigInt; }
    /// Either integer kind.
    bool isInteger() const noexcept { return isInt() || isBigInt(); }
    bool isDouble() const noexcept { return kind() == Kind::Double; }
    bool isString() const noexcept { return kind() == Kind::String; }
    bool isList() const noexcept { return kind() == Kind::List; }
    bool isMap() const noexcept { return kind() == Kind::Map; }

    // Typed access; the wrong kind is a StateError.
    bool asBool() const;
    int64_t asInt() const;
    /// Either integer kind as an arbitrary-precision integer.
    BigInt asBigInt() const;
    double asDouble() const;
    const std::string& asString() const;
    const List& asList() const;
    List& asList();
    const Map& asMap() const;
    Map& asMap();

    /// Map lookup: nullptr unless this is a map holding the key.
    const Value* find(std::string_view key) const;

    /// Numeric kinds compare by value (an Int equals a BigInt of the same value).
    bool operator==(const Value& other) const;

private:
    std::variant<std::nullptr_t, bool, int64_t, BigInt, double, std::string, List, Map> _v;
};

inline size_t Map::size() const noexcept { return _entries.size(); }
inline bool Map::empty() const noexcept { return _entries.empty(); }
inline std::vector<Map::Entry>::const_iterator Map::begin() const noexcept { return _entries.begin(); }
inline std::vector<Map::Entry>::const_iterator Map::end() const noexcept { return _entries.end(); }

/// Compact text: no white space. Arbitrary-precision integers are written as JSON strings of
/// their decimal digits.
std::string toCompact(const Value& value);
/// Text with a two-space indent, one member or element per line.
std::string toIndented(const Value& value);

/// ASCII decimal digits, after one optional leading '-', as an integer; none for anything else
/// (the empty text, a sign alone, a plus, white space). Leading zeros are decimal zeros: the
/// multiprecision text parser would read "0777" as octal, "0x1f" as hex, and throw on "0878".
std::optional<BigInt> parseDecimal(std::string_view text);

/// Parses JSON text (strict UTF-8). Integers that fit 64 bits become Int (or BigInt above
/// int64), longer integer literals BigInt, others Double. Malformed text is a FormatError.
Value parse(std::string_view text);

} // namespace zuvo::platform::json
