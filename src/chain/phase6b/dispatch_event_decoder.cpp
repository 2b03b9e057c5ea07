/*
 * Derives one extrinsic's outcome from its events, reading loosely shaped JSON without raising
 * errors for unknown shapes. Control starts in decode, which picks the system and sudo events by
 * name, lets a failure event outrank a success, and then lets a sudo result decide. Error JSON
 * passes through decodeDispatchError, which reads a pallet index and bytes and hands them to
 * nameModuleError. No state is kept between calls; the helpers return pointers into the caller's
 * maps, with nullptr meaning absent.
 */
#include "chain/phase6b/dispatch_event_decoder.h"

#include "chain/phase6b/redaction.h"
#include "generated/zuvo/types/pallet_ai_predictions/pallet/error/error.h"

#include <charconv>
#include <limits>

namespace zuvo::chain::phase6b {

namespace {

namespace engine = ::zuvo::generated::engine;
using AiPredictionsError = ::zuvo::generated::types::pallet_ai_predictions::pallet::error::Error;

// The pallet index must match the runtime's numbering, because only errors with this index are
// looked up in the generated error table.
constexpr int64_t kAiPredictionsPallet = 12;

/// The first entry whose key, lower-cased, is `lowerKey`; nullptr when there is none.
const json::Value* _findIgnoringCase(const json::Map& map, std::string_view lowerKey) {
    // Lookup in the map itself is exact, hence the scan. `lowerKey` must already be lower case or
    // nothing can match; if both "Module" and "module" are present, the first in iteration order
    // wins.
    for (const auto& [key, value] : map) {
        if (asciiLower(key) == lowerKey) return &value;
    }
    return nullptr;
}

/// The first of `keys` (exact) that the map holds.
const json::Value* _firstPresent(const json::Map& map, std::initializer_list<std::string_view> keys) {
    // The order of `keys` sets the priority, not the order inside the map.
    for (const auto key : keys) {
        if (const json::Value* value = map.find(key)) return value;
    }
    return nullptr;
}

// Accepts blanks around the number and a leading plus, then requires the whole rest to be a
// decimal integer: " +42\n" gives 42, while "12a" and a blank text give none.
std::optional<int64_t> _parseInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // std::from_chars takes a minus but no plus, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the error code catches missing digits and overflow, the end pointer
    // catches trailing characters, since "12a" parses as 12 and stops at the "a".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// An integer as itself (an arbitrary-precision one limited to 64 signed bits), a text read as a
/// decimal integer, anything else none.
std::optional<int64_t> _integerReading(const json::Value* value) {
    if (value == nullptr) return std::nullopt;
    if (value->isInt()) return value->asInt();
    if (value->isBigInt()) {
        const BigInt big = value->asBigInt();
        // A value beyond the range is held at the nearest limit, so 2^63 reads as 2^63 - 1. The
        // same number written as text gives none instead.
        if (big > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
        if (big < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(big);
    }
    if (value->isString()) return _parseInteger(value->asString());
    return std::nullopt;
}

int _hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// A list of integer readings, one integer, or hex text (one leading "0x" removed); anything that
/// does not read gives no bytes.
std::vector<int64_t> _byteReading(const json::Value* value) {
    std::vector<int64_t> bytes;
    if (value != nullptr && value->isList()) {
        for (const auto& item : value->asList()) {
            // Readings are not limited to 0..255 here; nameModuleError checks the range of the
            // first one before it uses it as a table index.
            if (const auto b = _integerReading(&item)) bytes.push_back(*b);
        }
        return bytes;
    }
    // A bare number counts as a one-byte list, so an error of 3 reads like [3].
    if (value != nullptr && value->isInteger()) return {*_integerReading(value)};
    if (value == nullptr || !value->isString()) return bytes;
    std::string_view text = value->asString();
    if (text.substr(0, 2) == "0x") text.remove_prefix(2);
    // Two digits make one byte, so "0x03000000" gives 3, 0, 0, 0 and an odd digit count gives
    // nothing.
    if (text.empty() || text.size() % 2 != 0) return bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = _hexDigit(text[i]);
        const int low = _hexDigit(text[i + 1]);
        // One bad digit discards the bytes already read, so a partly valid text never yields a
        // shortened list.
        if (high < 0 || low < 0) return {};
        bytes.push_back(high * 16 + low);
    }
    return bytes;
}

std::string _lowerEventName(const LifecycleRelevantEvent& event) {
    return asciiLower(event.pallet() + "." + event.event());
}

} // namespace

DecodedModuleError DispatchEventDecoder::nameModuleError(std::optional<int64_t> palletIndex,
                                                         std::vector<int64_t> bytes) {
    // An empty index compares unequal to the constant and takes the general path below. The first
    // byte alone selects the error name; the full list is still stored with the result.
    if (palletIndex == kAiPredictionsPallet && !bytes.empty()) {
        const int64_t first = bytes.front();
        std::optional<AiPredictionsError> entry;
        // The range is tested before the cast, because a negative reading would turn into a large
        // unsigned index. A first reading of 300 skips the table and is named "UnknownError300".
        if (first >= 0 && first <= std::numeric_limits<uint8_t>::max()) {
            entry = engine::fromCodecIndex<AiPredictionsError>(static_cast<unsigned>(first));
        }
        std::string error = entry ? std::string(engine::variantName(*entry)) : "UnknownError" + std::to_string(first);
        return DecodedModuleError("AiPredictions", std::move(error), kAiPredictionsPallet, std::move(bytes));
    }
    // Pallet 7 with bytes 2, 0, 0, 0 becomes "Pallet 7" and "Error 2". Pallet 12 without bytes
    // also lands here, as "Pallet 12" and "Unknown error".
    std::string pallet = palletIndex ? "Pallet " + std::to_string(*palletIndex) : "Unknown pallet";
    std::string error = bytes.empty() ? "Unknown error" : "Error " + std::to_string(bytes.front());
    return DecodedModuleError(std::move(pallet), std::move(error), palletIndex, std::move(bytes));
}

RuntimeDispatchError DispatchEventDecoder::decodeDispatchError(const json::Value* value) {
    if (value != nullptr && value->isString()) return RuntimeDispatchError(value->asString());
    if (value == nullptr || !value->isMap()) return RuntimeDispatchError::unrecognized();
    const json::Map& map = value->asMap();
    // Only a module entry that is itself a map is taken apart; {"Module": 5} falls through to the
    // single-key rule and gives a plain error named "Module".
    if (const json::Value* module = _findIgnoringCase(map, "module"); module != nullptr && module->isMap()) {
        std::optional<int64_t> index = _integerReading(_findIgnoringCase(module->asMap(), "index"));
        // A negative index is treated as absent, so the name becomes "Unknown pallet".
        if (index && *index < 0) index.reset();
        auto bytes = _byteReading(_findIgnoringCase(module->asMap(), "error"));
        return RuntimeDispatchError("Module", nameModuleError(index, std::move(bytes)));
    }
    // With exactly one key, that key is the error's name and its value is dropped. With several
    // keys nothing tells which one names the error.
    if (map.size() == 1) return RuntimeDispatchError(map.begin()->first);
    return RuntimeDispatchError::unrecognized();
}

SudoDispatchResult DispatchEventDecoder::decodeSudoResult(const json::Value* value) {
    if (value == nullptr || !value->isMap()) return SudoDispatchResult(DispatchResultStatus::unknown);
    // The key's presence decides, whatever its value, so {"Ok": null} is a success. It is tested
    // before "err" and wins if both appear.
    if (_findIgnoringCase(value->asMap(), "ok") != nullptr) return SudoDispatchResult(DispatchResultStatus::success);
    if (const json::Value* error = _findIgnoringCase(value->asMap(), "err")) {
        return SudoDispatchResult(DispatchResultStatus::failure, decodeDispatchError(error));
    }
    return SudoDispatchResult(DispatchResultStatus::unknown);
}

TransactionDispatchResult DispatchEventDecoder::decode(const std::vector<LifecycleRelevantEvent>& events) {
    const LifecycleRelevantEvent* success = nullptr;
    const LifecycleRelevantEvent* failed = nullptr;
    const LifecycleRelevantEvent* sudid = nullptr;
    // If a name occurs more than once, the last event wins. The pointers refer into `events`,
    // which outlives their use in this call.
    for (const auto& event : events) {
        const std::string compared = _lowerEventName(event);
        if (compared == "system.extrinsicsuccess") success = &event;
        if (compared == "system.extrinsicfailed") failed = &event;
        if (compared == "sudo.sudid") sudid = &event;
    }
    if (failed != nullptr) {
        // An ExtrinsicFailed event without any error member still failed: its error is the
        // unrecognised one, never none (a failure without an error could not be read back).
        const json::Value* error = _firstPresent(failed->fields(), {"dispatchError", "dispatch_error", "error"});
        return TransactionDispatchResult(DispatchResultStatus::failure, decodeDispatchError(error));
    }
    // A sudo event alone proves nothing: without the success event the outcome stays unknown.
    if (success == nullptr) return TransactionDispatchResult::unknown();
    if (sudid == nullptr) return TransactionDispatchResult::success();
    // The outer extrinsic can succeed while the call run through sudo fails, so the inner result
    // decides. On failure the inner error stays inside the sudo result and the outer error is left
    // empty.
    auto sudo = decodeSudoResult(_firstPresent(sudid->fields(), {"sudoResult", "sudo_result", "result"}));
    switch (sudo.status()) {
    case DispatchResultStatus::failure:
        return TransactionDispatchResult(DispatchResultStatus::failure, std::nullopt, std::move(sudo));
    // An unreadable sudo result makes the whole outcome unknown, even though the success event was
    // seen.
    case DispatchResultStatus::unknown: return TransactionDispatchResult::unknown();
    case DispatchResultStatus::success:
        return TransactionDispatchResult(DispatchResultStatus::success, std::nullopt, std::move(sudo));
    }
    return TransactionDispatchResult::unknown();
}

} // namespace zuvo::chain::phase6b
