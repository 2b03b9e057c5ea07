#pragma once

// The field forms fixture: event values written as their fields' runtime types and values, with
// a small SCALE and JSON writer of its own that turns each into the bytes it is read from, the
// bytes it must be written back as and the JSON tree it must give. Nothing here asks the
// generated types how to encode or print anything.

#include "platform/json/json.h"
#include "platform/scale/scale.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::generated::testing::field_forms {

using Bytes = ::zuvo::platform::scale::Bytes;
using BigInt = ::zuvo::platform::scale::BigInt;
namespace json = ::zuvo::platform::json;

/// One value of the fixture: the bytes it is read from (flags as written in the fixture), the
/// bytes it is written back as (true and present flags as 01) and its JSON tree (u64, u128 and
/// compact values as arbitrary-precision integers, narrower integers as platform integers).
struct Built {
    Bytes input;
    Bytes canonical;
    json::Value json;
};

/// A fixture row: its line, its text and the value it builds.
struct Row {
    int line;
    std::string text;
    Built value;
    /// In an event section: the row's variant index and name.
    int variantIndex = -1;
    std::string variantName;
};

/// A `== label ...` section: an event section names a pallet and its index, a value section a
/// type, an enum section a C-like enum (its rows are its values' JSON names in index order).
struct Section {
    enum class Kind { events, values, enumNames };
    Kind kind = Kind::values;
    std::string label;
    std::string typeName;  // the pallet, value type or enum
    int palletIndex = -1;
    std::vector<Row> rows;
    std::vector<std::string> names;
};

/// Builds one value written in the fixture's notation:
///   u8:N u16:N u32:N u64:N u128:N compact:N   integers; N decimal, or 2^K, 2^K+M, 2^K-M
///   bool:HH                                    the flag byte HH; true when not 00
///   acct:HH                                    32 bytes counting up from HH
///   fixed:HEX                                  those bytes, no length
///   bytes:HEX  bytes:HH*N                      a byte sequence (compact length, then the bytes);
///                                              fixed and bytes join parts with '.' (11*31.02)
///   none  some:HH(v)                           an option; HH the flag byte of a present one
///   pairnull:none  pairnull:HH(a b)            an optional pair written as [a, b] or [null, null]
///   enum:HH:Name                               a C-like enum value: the byte HH, JSON "Name"
///   vec(a b ...)  pair(a b)                    a sequence; a pair (JSON [a, b])
///   {name=v name=v}                            a record
///   Name#N  Name#N{name=v ...}  Name#N(v)      a data enum variant: unit, named fields, value0
Built buildValue(std::string_view text);

/// Reads the fixture file; a malformed line fails with its line number.
std::map<std::string, Section> readSections(const std::string& path);

/// JSON text that tells every kind apart: an arbitrary-precision integer is written with a
/// trailing `n` (5n), a platform integer bare (5), a text quoted.
std::string typedText(const json::Value& value);

} // namespace zuvo::generated::testing::field_forms
