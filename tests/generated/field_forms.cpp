/*
 * Turns the fixture's text notation into expected bytes and JSON. Reader walks one string by
 * recursive descent, and each step returns a Built whose two byte strings and JSON tree grow
 * together as inner values are appended to outer ones. The byte strings part only at the flags of
 * bool, some and pairnull, which are kept as written in one and become 00 or 01 in the other.
 * readSections joins lines into rows and passes each finished row to eventRow, valueRow or words,
 * depending on the kind of the current section. Malformed text ends in an exception, to which
 * readSections adds the path and the row's line.
 */
#include "field_forms.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zuvo::generated::testing::field_forms {

namespace {

// Quotes the whole text next to the offset, so that a message from deep in the recursion still
// leads to its place. Being noreturn, it can end a function that has to return a value, as in
// typed.
[[noreturn]] void fail(std::string_view text, size_t at, const std::string& what) {
    throw std::runtime_error(what + " at " + std::to_string(at) + " of: " + std::string(text));
}

void append(Bytes& to, const Bytes& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Writes the low bytes first and shifts them out of rest. Whatever is left afterwards did not fit,
// so it throws instead of cutting the value short: 300 gives 2c 01 in two bytes, but in one byte
// leaves rest at 1 and fails.
Bytes littleEndian(const BigInt& value, size_t width) {
    Bytes out(width, 0);
    BigInt rest = value;
    for (size_t i = 0; i < width; ++i) {
        out[i] = static_cast<uint8_t>(rest & 0xff);
        rest >>= 8;
    }
    if (rest != 0 || value < 0) throw std::runtime_error("value " + value.str() + " does not fit " + std::to_string(width) + " bytes");
    return out;
}

/// SCALE's compact form: one, two or four bytes with the mode in the low two bits, or a byte
/// count header followed by the little-endian bytes.
Bytes compact(const BigInt& value) {
    // The value moves up two bits to make room for the mode: 5 becomes 14, and 100 becomes 401,
    // written 91 01. The limits 64, 16384 and 2^30 are where the shifted value would outgrow one,
    // two and four bytes.
    if (value < 64) return littleEndian(value << 2, 1);
    if (value < 16384) return littleEndian((value << 2) | 1, 2);
    if (value < (BigInt(1) << 30)) return littleEndian((value << 2) | 2, 4);
    size_t width = 0;
    // Counts the bytes the value needs. Values here start at 2^30, which takes four bytes, so
    // width - 4 cannot go below zero; 2^30 itself is written 03 00 00 00 40.
    for (BigInt rest = value; rest != 0; rest >>= 8) ++width;
    Bytes out{static_cast<uint8_t>(((width - 4) << 2) | 3)};
    append(out, littleEndian(value, width));
    return out;
}

uint8_t hexByte(std::string_view text, std::string_view all, size_t at) {
    // stoul alone would accept a sign, leading white space or a single digit, so the length and
    // both characters are checked first. The casts are needed because isxdigit is undefined for
    // negative char values.
    if (text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1]))) {
        fail(all, at, "expected two hex digits, found \"" + std::string(text) + "\"");
    }
    return static_cast<uint8_t>(std::stoul(std::string(text), nullptr, 16));
}

// Splits at the first dot before looking for a star, so that each part can have its own repeat
// count: 11*31.02 gives 31 bytes of 11 and then one 02. The count after the star is decimal. An
// empty text gives no bytes.
Bytes hexBytes(std::string_view text, std::string_view all, size_t at) {
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        Bytes out = hexBytes(text.substr(0, dot), all, at);
        append(out, hexBytes(text.substr(dot + 1), all, at));
        return out;
    }
    if (const size_t star = text.find('*'); star != std::string_view::npos) {
        const uint8_t byte = hexByte(text.substr(0, star), all, at);
        return Bytes(std::stoul(std::string(text.substr(star + 1))), byte);
    }
    if (text.size() % 2 != 0) fail(all, at, "odd number of hex digits");
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) out.push_back(hexByte(text.substr(i, 2), all, at));
    return out;
}

// Reads plain decimals and powers of two with an optional offset. For 2^64-1 the sign is found at
// position 4, the exponent is 64 and the offset 1, which gives the largest u64.
BigInt number(std::string_view text, std::string_view all, size_t at) {
    const auto decimal = [&](std::string_view digits) {
        auto parsed = json::parseDecimal(digits);
        if (!parsed || *parsed < 0) fail(all, at, "not a number: \"" + std::string(digits) + "\"");
        return *parsed;
    };
    if (!text.starts_with("2^")) return decimal(text);
    const size_t sign = text.find_first_of("+-", 2);
    // Without a sign, sign is npos and the length passed to substr is far too large; substr cuts
    // it to the end of the text, so the whole exponent is still read.
    const BigInt power = BigInt(1) << static_cast<unsigned>(decimal(text.substr(2, sign - 2)));
    if (sign == std::string_view::npos) return power;
    const BigInt offset = decimal(text.substr(sign + 1));
    if (text[sign] == '+') return power + offset;
    return power - offset;
}

json::Value listOfBytes(const Bytes& bytes) {
    json::List list;
    for (uint8_t b : bytes) list.emplace_back(static_cast<int>(b));
    return list;
}

// For values that are written back exactly as they were read: both byte strings start as the same
// bytes.
Built plain(Bytes bytes, json::Value json) {
    Built b{bytes, bytes, std::move(json)};
    return b;
}

/// Recursive descent over one value.
class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    // The first word decides the form, and the order of the tests matters: none has no colon or
    // literal, a '#' right after the word makes it a variant whatever its name, and only then are
    // vec and pair taken as sequences. Any other word must be a kind followed by ':' and a
    // literal.
    Built value() {
        skipSpace();
        if (peek() == '{') return record();
        const size_t start = _at;
        const std::string word = identifier();
        if (word.empty()) fail(_text, start, "expected a value");
        if (word == "none") return plain({0}, nullptr);
        if (peek() == '#') return variant(word);
        if (word == "vec" || word == "pair") return sequence(word);
        expect(':');
        const size_t literalAt = _at;
        const std::string literal = token();
        return typed(word, literal, literalAt);
    }

    /// The fields of a record up to its closing brace, or up to the end of the text.
    Built fields(char close) {
        // Field names go into the JSON only. The bytes are joined in the order written, so a row
        // has to list its fields in their encoding order.
        Built out{{}, {}, json::Map{}};
        for (;;) {
            skipSpace();
            if (close != 0 && peek() == close) {
                ++_at;
                return out;
            }
            // A close of 0 means that the end of the text ends the fields, as in an event row.
            // With a real closing character, running out of text gives an empty name below and
            // fails there.
            if (close == 0 && atEnd()) return out;
            const size_t at = _at;
            const std::string name = identifier();
            if (name.empty()) fail(_text, at, "expected a field name");
            expect('=');
            Built field = value();
            append(out.input, field.input);
            append(out.canonical, field.canonical);
            // A repeated name would leave the bytes of two fields behind a single JSON key.
            if (out.json.asMap().contains(name)) fail(_text, at, "field " + name + " twice");
            out.json.asMap().set(name, std::move(field.json));
        }
    }

    bool atEnd() {
        skipSpace();
        return _at >= _text.size();
    }

    size_t position() const { return _at; }

private:
    Built typed(const std::string& kind, const std::string& literal, size_t at) {
        static const std::map<std::string, size_t> kWidths = {{"u8", 1}, {"u16", 2}, {"u32", 4}, {"u64", 8}, {"u128", 16}};
        if (auto w = kWidths.find(kind); w != kWidths.end()) {
            const BigInt n = number(literal, _text, at);
            Bytes bytes = littleEndian(n, w->second);
            // The JSON kind follows the declared width, not the size of the number: u32:5 gives a
            // platform integer and u64:5 a BigInt. The cast cannot lose digits, because
            // littleEndian has already thrown for a value too wide for its type.
            if (w->second <= 4) return plain(std::move(bytes), json::Value(static_cast<int64_t>(n)));
            return plain(std::move(bytes), json::Value(n));
        }
        if (kind == "compact") {
            const BigInt n = number(literal, _text, at);
            return plain(compact(n), json::Value(n));
        }
        if (kind == "bool") {
            const uint8_t byte = hexByte(literal, _text, at);
            // bool:02 is read from 02, written back as 01 and shown as true.
            return Built{{byte}, {static_cast<uint8_t>(byte != 0 ? 1 : 0)}, json::Value(byte != 0)};
        }
        if (kind == "acct") {
            const uint8_t start = hexByte(literal, _text, at);
            Bytes bytes(32);
            // The sum is cut to a byte, so counting wraps after ff: acct:01 runs from 01 to 20,
            // and acct:f0 runs to ff and goes on from 00 to 0f.
            for (size_t i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(start + i);
            return plain(bytes, listOfBytes(bytes));
        }
        if (kind == "fixed") {
            const Bytes bytes = hexBytes(literal, _text, at);
            return plain(bytes, listOfBytes(bytes));
        }
        if (kind == "bytes") {
            const Bytes bytes = hexBytes(literal, _text, at);
            // The count goes on the wire but not into the JSON: bytes:aabb gives 08 aa bb and a
            // list of two numbers. An empty literal gives the single byte 00.
            Bytes wire = compact(bytes.size());
            append(wire, bytes);
            return plain(wire, listOfBytes(bytes));
        }
        if (kind == "enum") {
            // token does not stop at a colon, so the literal still holds both the byte and the
            // name, and is split here.
            const size_t colon = literal.find(':');
            if (colon == std::string::npos) fail(_text, at, "an enum value is enum:HH:Name");
            return plain({hexByte(literal.substr(0, colon), _text, at)}, json::Value(literal.substr(colon + 1)));
        }
        if (kind == "some") {
            const uint8_t flag = hexByte(literal, _text, at);
            // A flag of 00 would mark the option as absent although a value follows it.
            if (flag == 0) fail(_text, at, "a present option's flag is not 00");
            expect('(');
            Built inner = value();
            expect(')');
            // The option adds no JSON level of its own: some:02(u8:5) is read from 02 05, written
            // back as 01 05 and shown as 5.
            Built out{{flag}, {1}, std::move(inner.json)};
            append(out.input, inner.input);
            append(out.canonical, inner.canonical);
            return out;
        }
        if (kind == "pairnull") {
            // An absent pair is one 00 byte, yet its JSON still has two places, both null.
            if (literal == "none") return plain({0}, json::List{nullptr, nullptr});
            const uint8_t flag = hexByte(literal, _text, at);
            expect('(');
            Built first = value();
            Built second = value();
            expect(')');
            Built out{{flag}, {1}, json::List{std::move(first.json), std::move(second.json)}};
            for (const Built* part : {&first, &second}) {
                append(out.input, part->input);
                append(out.canonical, part->canonical);
            }
            return out;
        }
        fail(_text, at, "unknown kind " + kind);
    }

    Built record() {
        expect('{');
        return fields('}');
    }

    Built variant(const std::string& name) {
        expect('#');
        const size_t at = _at;
        const BigInt index = number(token(), _text, at);
        // The index is a single byte, so an index above 255 throws here.
        const Bytes indexByte = littleEndian(index, 1);
        Built out{indexByte, indexByte, json::Map{}};
        Built body;
        // White space is not skipped here, so a body must directly follow the index. Inside a vec,
        // a name and index followed by a space form a unit variant, and what comes next is another
        // item.
        if (peek() == '{') {
            body = record();
        } else if (peek() == '(') {
            ++_at;
            body = value();
            expect(')');
        } else {
            body.json = nullptr;
        }
        append(out.input, body.input);
        append(out.canonical, body.canonical);
        out.json.asMap().set(name, std::move(body.json));
        return out;
    }

    Built sequence(const std::string& kind) {
        expect('(');
        // The items are collected first because the count of a vec precedes them: vec(u8:1 u8:2)
        // gives 08 01 02, and an empty vec gives 00. A pair has a fixed size and so gets no count.
        std::vector<Built> items;
        for (;;) {
            skipSpace();
            if (peek() == ')') {
                ++_at;
                break;
            }
            if (_at >= _text.size()) fail(_text, _at, "unclosed " + kind);
            items.push_back(value());
        }
        if (kind == "pair" && items.size() != 2) fail(_text, _at, "a pair has two values");
        Built out;
        if (kind == "vec") out.input = out.canonical = compact(items.size());
        json::List list;
        for (auto& item : items) {
            append(out.input, item.input);
            append(out.canonical, item.canonical);
            list.push_back(std::move(item.json));
        }
        out.json = std::move(list);
        return out;
    }

    // Gives '\0' at the end of the text, which matches none of the characters the callers test
    // for, so they need no bounds check of their own.
    char peek() const { return _at < _text.size() ? _text[_at] : '\0'; }

    void skipSpace() {
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at]))) ++_at;
    }

    void expect(char c) {
        skipSpace();
        if (peek() != c) fail(_text, _at, std::string("expected '") + c + "'");
        ++_at;
    }

    // Returns an empty string without moving when no name starts here; value and fields turn that
    // into an error.
    std::string identifier() {
        const size_t start = _at;
        while (_at < _text.size() && (std::isalnum(static_cast<unsigned char>(_text[_at])) || _text[_at] == '_')) ++_at;
        return std::string(_text.substr(start, _at - start));
    }

    /// A literal: everything up to white space or a bracket.
    std::string token() {
        const size_t start = _at;
        while (_at < _text.size() && !std::isspace(static_cast<unsigned char>(_text[_at])) &&
               std::string_view("(){}").find(_text[_at]) == std::string_view::npos) {
            ++_at;
        }
        return std::string(_text.substr(start, _at - start));
    }

    // Only a view: the string given to the constructor has to outlive the Reader.
    std::string_view _text;
    size_t _at = 0;
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

/// An event row: "<index> <Variant> field=value ...", the variant of the section's pallet.
Row eventRow(int line, const std::string& text) {
    std::istringstream in(text);
    Row row{line, text, {}, -1, {}};
    std::string index;
    in >> index >> row.variantName;
    if (row.variantName.empty()) fail(text, 0, "an event row is <index> <Variant> fields");
    row.variantIndex = static_cast<int>(number(index, text, 0));
    // Kept in a local string because the Reader only views it. Offsets in errors from the fields
    // therefore count from the end of the variant name.
    const std::string rest = text.substr(text.find(row.variantName) + row.variantName.size());
    Reader fields(rest);
    Built body = fields.fields(0);
    // The bytes begin with the variant index, not the pallet's: "2 Foo a=u8:5" gives 02 05 and
    // {"Foo":{"a":5}}.
    const Bytes indexByte = littleEndian(row.variantIndex, 1);
    row.value = Built{indexByte, indexByte, json::Map{}};
    append(row.value.input, body.input);
    append(row.value.canonical, body.canonical);
    // A variant without fields is a unit variant: its JSON value is null.
    json::Value fieldsJson = body.json.asMap().empty() ? json::Value(nullptr) : std::move(body.json);
    row.value.json.asMap().set(row.variantName, std::move(fieldsJson));
    return row;
}

Row valueRow(int line, const std::string& text) {
    Reader reader(text);
    Row row{line, text, reader.value(), -1, {}};
    if (!reader.atEnd()) fail(text, reader.position(), "text after the value");
    return row;
}

// Recurses through lists and maps itself, so that a BigInt at any depth gets its n; the remaining
// kinds are left to toCompact. A map with 5 and a list of BigInt 1 reads {"a":5,"b":[1n]}.
void typedTextInto(const json::Value& v, std::string& out) {
    switch (v.kind()) {
    case json::Value::Kind::BigInt:
        out += v.asBigInt().str() + "n";
        return;
    case json::Value::Kind::List: {
        out += '[';
        bool first = true;
        for (const auto& item : v.asList()) {
            if (!first) out += ',';
            first = false;
            typedTextInto(item, out);
        }
        out += ']';
        return;
    }
    case json::Value::Kind::Map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.asMap()) {
            if (!first) out += ',';
            first = false;
            out += json::toCompact(json::Value(key)) + ':';
            typedTextInto(item, out);
        }
        out += '}';
        return;
    }
    default:
        out += json::toCompact(v);
    }
}

} // namespace

Built buildValue(std::string_view text) {
    Reader reader(text);
    Built b = reader.value();
    if (!reader.atEnd()) fail(text, reader.position(), "text after the value");
    return b;
}

std::map<std::string, Section> readSections(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    std::vector<std::pair<int, std::string>> pending;  // the current row's lines
    // Completes the row gathered in pending and files it under the current section. It runs when
    // the next unindented line arrives and once more at the end of the file. A failure is reported
    // at the row's first line, even when a continuation line caused it.
    const auto flush = [&] {
        if (pending.empty()) return;
        std::string text;
        for (const auto& [n, part] : pending) text += part + " ";
        const int line = pending.front().first;
        pending.clear();
        if (current == nullptr) throw std::runtime_error("line " + std::to_string(line) + ": a row before any section");
        try {
            if (current->kind == Section::Kind::enumNames) {
                for (auto& w : words(text)) current->names.push_back(std::move(w));
            } else if (current->kind == Section::Kind::events) {
                current->rows.push_back(eventRow(line, text));
            } else {
                current->rows.push_back(valueRow(line, text));
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(line) + ": " + e.what());
        }
    };
    std::string line;
    for (int n = 1; std::getline(file, line); ++n) {
        const size_t first = line.find_first_not_of(" \t");
        // Blank and comment lines are skipped before indentation is looked at, so they may stand
        // inside a row without ending it.
        if (first == std::string::npos || line[first] == '#') continue;
        if (first > 0) {
            // A continuation of the row above.
            if (pending.empty()) throw std::runtime_error(path + ":" + std::to_string(n) + ": indented line without a row");
            pending.emplace_back(n, line);
            continue;
        }
        // Has to come before the header test: the waiting row belongs to the section that is still
        // current.
        flush();
        if (line.starts_with("== ")) {
            const auto w = words(line.substr(3));
            Section s;
            // Tested before the general two-word form, so a value section cannot be labelled enum.
            if (w.size() == 2 && w[0] == "enum") {
                s.kind = Section::Kind::enumNames;
                s.label = w[1];
                s.typeName = w[1];
            } else if (w.size() == 3) {
                s.kind = Section::Kind::events;
                s.label = w[0];
                s.typeName = w[1];
                s.palletIndex = std::stoi(w[2]);
            } else if (w.size() == 2) {
                s.label = w[0];
                s.typeName = w[1];
            } else {
                throw std::runtime_error(path + ":" + std::to_string(n) + ": a section is == <label> <Pallet> <index>, "
                                                                        "== <label> <Type> or == enum <Name>");
            }
            const std::string label = s.label;
            if (sections.contains(label)) throw std::runtime_error(path + ":" + std::to_string(n) + ": section " + label + " twice");
            // The pointer stays valid while more sections are added, because std::map does not
            // move its elements on insertion.
            current = &(sections[label] = std::move(s));
            continue;
        }
        pending.emplace_back(n, line);
    }
    // The last row has no following line to complete it.
    flush();
    return sections;
}

std::string typedText(const json::Value& value) {
    std::string out;
    typedTextInto(value, out);
    return out;
}

} // namespace zuvo::generated::testing::field_forms
