#pragma once

#include "platform/keys/strobe.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zuvo::platform::keys::merlin {

class TranscriptRngBuilder;
class TranscriptRng;

/// A Merlin transcript (version 1.0) on STROBE-128: labelled messages in, labelled challenges out.
class Transcript {
public:
    explicit Transcript(std::string_view label);

    void appendMessage(std::string_view label, std::span<const uint8_t> message);
    void appendMessage(std::string_view label, std::string_view message);
    void challengeBytes(std::string_view label, std::span<uint8_t> out);

    /// A builder of a witness generator forked from the transcript's present state.
    TranscriptRngBuilder buildRng() const;

private:
    Strobe128 _strobe;
};

/// Rekeys a fork of a transcript with secret witness data before it becomes a generator.
class TranscriptRngBuilder {
public:
    explicit TranscriptRngBuilder(const Strobe128& strobe) : _strobe(strobe) {}

    TranscriptRngBuilder& rekeyWithWitnessBytes(std::string_view label, std::span<const uint8_t> witness);
    /// The generator, keyed with 32 fresh random bytes on top of the witness data.
    TranscriptRng finalize(std::span<const uint8_t, 32> randomBytes);

private:
    Strobe128 _strobe;
};

/// Output of a rekeyed transcript: the nonces (witness scalars) of a proof or signature.
class TranscriptRng {
public:
    explicit TranscriptRng(const Strobe128& strobe) : _strobe(strobe) {}
    void fillBytes(std::span<uint8_t> out);

private:
    Strobe128 _strobe;
};

} // namespace zuvo::platform::keys::merlin
