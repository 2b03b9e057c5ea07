/*
 * Frames labelled messages and challenges as STROBE operations. Each append or challenge first
 * absorbs its label and length as metadata, then the data or the output request, so the result
 * depends on every earlier call and its order. Signer and verifier must therefore make the same
 * calls. For secret nonces, a copy of the state is keyed with witness data and random bytes and
 * then read as a generator.
 */
#include "platform/keys/merlin.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"

#include <limits>

namespace zuvo::platform::keys::merlin {

namespace {

std::span<const uint8_t> _bytes(std::string_view text) {
    return crypto::bytesOf(text);
}

// Four bytes, least significant first: 258 becomes 02 01 00 00.
std::array<uint8_t, 4> _lengthLe32(size_t length) {
    if (length > std::numeric_limits<uint32_t>::max()) {
        throw errors::ArgumentError("Transcript data longer than 4 GiB");
    }
    const auto v = static_cast<uint32_t>(length);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

constexpr std::string_view _protocolLabel = "Merlin v1.0";

} // namespace

Transcript::Transcript(std::string_view label) : _strobe(_bytes(_protocolLabel)) {
    // Absorbed before anything else, so that transcripts with different labels diverge from the
    // start.
    appendMessage("dom-sep", label);
}

void Transcript::appendMessage(std::string_view label, std::span<const uint8_t> message) {
    const auto length = _lengthLe32(message.size());
    _strobe.metaAd(_bytes(label), false);
    // The true flag continues the metadata operation begun with the label. The length marks where
    // the message ends, so "ab" then "c" differs from "a" then "bc".
    _strobe.metaAd(length, true);
    _strobe.ad(message, false);
}

void Transcript::appendMessage(std::string_view label, std::string_view message) {
    appendMessage(label, _bytes(message));
}

void Transcript::challengeBytes(std::string_view label, std::span<uint8_t> out) {
    // The requested size is absorbed too, so a short challenge isn't simply the start of a longer
    // one.
    const auto length = _lengthLe32(out.size());
    _strobe.metaAd(_bytes(label), false);
    _strobe.metaAd(length, true);
    _strobe.prf(out, false);
}

TranscriptRngBuilder Transcript::buildRng() const {
    // The builder copies the state, so keying the fork leaves the transcript unchanged.
    return TranscriptRngBuilder(_strobe);
}

TranscriptRngBuilder& TranscriptRngBuilder::rekeyWithWitnessBytes(std::string_view label,
                                                                   std::span<const uint8_t> witness) {
    const auto length = _lengthLe32(witness.size());
    _strobe.metaAd(_bytes(label), false);
    _strobe.metaAd(length, true);
    _strobe.key(witness, false);
    return *this;
}

TranscriptRng TranscriptRngBuilder::finalize(std::span<const uint8_t, 32> randomBytes) {
    // No length is absorbed here, as the size is fixed at 32 bytes.
    _strobe.metaAd(_bytes("rng"), false);
    _strobe.key(randomBytes, false);
    return TranscriptRng(_strobe);
}

void TranscriptRng::fillBytes(std::span<uint8_t> out) {
    const auto length = _lengthLe32(out.size());
    // Each call moves the state on, so two reads of 32 bytes differ from one read of 64.
    _strobe.metaAd(length, false);
    _strobe.prf(out, false);
}

} // namespace zuvo::platform::keys::merlin
