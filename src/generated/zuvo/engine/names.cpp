/*
 * Derives call keys by ASCII letter tests alone, independent of the locale.
 */
#include "generated/zuvo/engine/names.h"

namespace zuvo::generated::engine {

namespace {
bool _isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char _lower(char c) {
    return _isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string snakeCase(std::string_view pascalCase) {
    std::string out;
    out.reserve(pascalCase.size() + 8);
    for (size_t i = 0; i < pascalCase.size(); ++i) {
        const char c = pascalCase[i];
        // Every capital after the first character starts a word: "SetCode" gives "set_code",
        // "SetABC" gives "set_a_b_c".
        if (_isUpper(c) && i > 0) out.push_back('_');
        out.push_back(_lower(c));
    }
    return out;
}

} // namespace zuvo::generated::engine
