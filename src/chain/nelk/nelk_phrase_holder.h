#pragma once

#include <optional>
#include <string>

namespace zuvo::chain {

/// A recovery phrase kept for exactly one signing. It is given out once (the holder is empty
/// afterwards) and wiped when replaced, cleared or destroyed; it never leaves except by `take`.
class NelkPhraseHolder {
public:
    NelkPhraseHolder() = default;
    ~NelkPhraseHolder();
    NelkPhraseHolder(const NelkPhraseHolder&) = delete;
    NelkPhraseHolder& operator=(const NelkPhraseHolder&) = delete;

    /// Keeps `phrase` (wiping what was held); none leaves the holder empty.
    void hold(std::optional<std::string> phrase);
    bool holds() const noexcept { return _phrase.has_value(); }
    /// The phrase for one signing: the holder is wiped and empty afterwards. None when empty.
    std::optional<std::string> take();
    /// Wipes and forgets the phrase.
    void clear() noexcept;

private:
    std::optional<std::string> _phrase;
};

} // namespace zuvo::chain
