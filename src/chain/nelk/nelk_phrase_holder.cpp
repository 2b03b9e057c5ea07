/*
 * Keeps at most one recovery phrase and routes replacement, handover and destruction through
 * `clear`, because the characters must be wiped in place before `reset` gives up the string.
 */
#include "chain/nelk/nelk_phrase_holder.h"

#include "chain/phrase_key_pair.h"

namespace zuvo::chain {

NelkPhraseHolder::~NelkPhraseHolder() {
    clear();
}

void NelkPhraseHolder::hold(std::optional<std::string> phrase) {
    clear();
    _phrase = std::move(phrase);
}

std::optional<std::string> NelkPhraseHolder::take() {
    std::optional<std::string> out;
    if (_phrase) out = *_phrase;  // a copy, then the held buffer is wiped
    clear();
    return out;
}

void NelkPhraseHolder::clear() noexcept {
    if (_phrase) wipeText(*_phrase);
    _phrase.reset();
}

} // namespace zuvo::chain
