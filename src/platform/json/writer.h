#pragma once

#include "platform/json/json.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::platform::json {

/// Receives one JSON value piece by piece, in document order: a map is beginMap, then a key and
/// its value for each member, then endMap. The value tree, the text writer and the generated
/// types' walks meet here, so that text can be written without building a tree first.
class Sink {
public:
    virtual ~Sink() = default;

    virtual void null() = 0;
    virtual void boolean(bool value) = 0;
    virtual void integer(int64_t value) = 0;
    /// An arbitrary-precision integer (the tree's BigInt kind, written as a decimal string).
    virtual void bigInteger(const BigInt& value) = 0;
    virtual void number(double value) = 0;
    virtual void string(std::string_view text) = 0;
    /// A list of the bytes as integers.
    virtual void bytes(std::span<const uint8_t> bytes);
    virtual void beginList() = 0;
    virtual void endList() = 0;
    virtual void beginMap() = 0;
    virtual void key(std::string_view key) = 0;
    virtual void endMap() = 0;
};

/// Feeds a whole value tree to a sink.
void write(const Value& value, Sink& sink);

/// Appends JSON text to a string: compact (no white space) or with `indent` spaces per level,
/// one member or element per line. The text is what toCompact and toIndented return.
class TextWriter final : public Sink {
public:
    /// A room for the text of a typical value (an event record is about 350 bytes), reserved
    /// up front so that the text grows without moving.
    static constexpr size_t kTypicalText = 512;

    explicit TextWriter(std::string& out, int indent = 0) : _out(out), _indent(indent) {}

    void null() override;
    void boolean(bool value) override;
    void integer(int64_t value) override;
    void bigInteger(const BigInt& value) override;
    void number(double value) override;
    void string(std::string_view text) override;
    void bytes(std::span<const uint8_t> bytes) override;
    void beginList() override;
    void endList() override;
    void beginMap() override;
    void key(std::string_view key) override;
    void endMap() override;

private:
    /// The separator and line break before a value or key at the current depth.
    void _beforeItem();
    void _newline(int depth);

    std::string& _out;
    int _indent;
    int _depth = 0;
    /// Nothing written yet inside the innermost open list or map.
    bool _first = true;
    /// A key was written and waits for its value.
    bool _afterKey = false;
};

/// Builds a value tree; `take` hands over the finished value.
class TreeBuilder final : public Sink {
public:
    TreeBuilder() { _open.reserve(16); }

    void null() override;
    void boolean(bool value) override;
    void integer(int64_t value) override;
    void bigInteger(const BigInt& value) override;
    void number(double value) override;
    void string(std::string_view text) override;
    void bytes(std::span<const uint8_t> bytes) override;
    void beginList() override;
    void endList() override;
    void beginMap() override;
    void key(std::string_view key) override;
    void endMap() override;

    Value take();

private:
    struct Frame {
        Value value;
        std::string key;
    };
    void _add(Value value);
    void _close();

    std::vector<Frame> _open;
    Value _result;
};

} // namespace zuvo::platform::json
