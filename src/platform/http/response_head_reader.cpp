#include "platform/http/response_head_reader.h"

#include "platform/errors/errors.h"

#include <algorithm>
#include <cctype>

namespace zuvo::platform::http {

using errors::HttpError;

namespace {

/// The longest response head read, interim heads included, before it counts as malformed.
constexpr int64_t kMaxHeadBytes = 64 * 1024;

bool _isDigit(char c) { return c >= '0' && c <= '9'; }

/// A token character of a field name (RFC 9110, section 5.6.2).
bool _isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view _trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string _lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

bool ResponseHeadReader::take(std::string_view line) {
    _headBytes += static_cast<int64_t>(line.size());
    if (_headBytes > kMaxHeadBytes) throw HttpError("The response head is too long", _url);
    if (line.ends_with("\r\n")) {
        line.remove_suffix(2);
    } else {
        throw HttpError("The response's headers are malformed", _url);
    }
    if (line.find_first_of("\r\n") != std::string_view::npos) throw HttpError("The response's headers are malformed", _url);
    if (_awaitingStatus) {
        _statusLine(line);
        return false;
    }
    if (line.empty()) {
        // An interim response has no body: the final one follows it.
        if (_status < 200) {
            _finishInterim();
            _awaitingStatus = true;
            _fields.clear();
            return false;
        }
        _finish();
        _complete = true;
        return true;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete line folding: the previous field goes on, joined by a space; the value
        // keeps no white space at either end, whatever the fold brought.
        if (_fields.empty()) throw HttpError("The response's headers are malformed", _url);
        // A framing field goes on in a fold only for a reader that unfolds: curl, which does
        // not, would read a different body from the same bytes.
        const std::string& continued = _fields.back().first;
        if (continued == "content-length" || continued == "transfer-encoding") {
            throw HttpError(std::string("A folded line continues the response's ") +
                                (continued == "content-length" ? "Content-Length" : "Transfer-Encoding"),
                            _url);
        }
        std::string& value = _fields.back().second;
        value = std::string(_trimmed(value + ' ' + std::string(_trimmed(line))));
        return false;
    }
    const auto colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), _isTokenChar)) {
        throw HttpError("The response's headers are malformed", _url);
    }
    _fields.emplace_back(_lower(name), std::string(_trimmed(line.substr(colon + 1))));
    return false;
}

void ResponseHeadReader::_statusLine(std::string_view line) {
    // HTTP-version SP 3DIGIT SP [reason-phrase]; a missing reason phrase is tolerated.
    const bool versionOk = line.starts_with("HTTP/1.1 ") || line.starts_with("HTTP/1.0 ");
    const std::string_view code = line.substr(std::min<size_t>(9, line.size()), 3);
    if (!versionOk || code.size() != 3 || !std::all_of(code.begin(), code.end(), _isDigit) ||
        (line.size() > 12 && line[12] != ' ') || code.front() == '0') {
        throw HttpError("The response's status line is malformed", _url);
    }
    _status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    _http10 = line.starts_with("HTTP/1.0 ");
    _awaitingStatus = false;
}

void ResponseHeadReader::_finishInterim() {
    for (const auto& field : _fields) {
        if (field.first == "content-length" || field.first == "transfer-encoding") {
            throw HttpError("An interim response states how a body is framed", _url);
        }
    }
}

void ResponseHeadReader::_finish() {
    int transferCodings = 0;
    for (const auto& [name, value] : _fields) {
        if (name == "content-length") {
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), _isDigit)) {
                throw HttpError("The response's Content-Length is malformed", _url);
            }
            const int64_t length = std::stoll(value);
            if (_contentLength && *_contentLength != length) throw HttpError("The response's Content-Length is malformed", _url);
            _contentLength = length;
        } else if (name == "transfer-encoding") {
            if (_lower(value) != "chunked" || ++transferCodings > 1) {
                throw HttpError("The response's transfer coding (" + value + ") is not accepted", _url);
            }
            if (_http10) throw HttpError("An HTTP/1.0 response states a transfer coding", _url);
            _chunked = true;
        } else if (name == "content-encoding" && _lower(value) != "identity") {
            throw HttpError("The response is content-encoded (" + value + "); only the bytes as sent are accepted", _url);
        }
    }
    // A length beside a coding gives two readings of where the body ends, which is what a
    // smuggled response needs.
    if (_chunked && _contentLength) {
        throw HttpError("The response states both a Content-Length and a transfer coding", _url);
    }
    // Responses that carry no body by their status, whatever their fields say.
    if (_status == 204 || _status == 304) {
        _chunked = false;
        _contentLength.reset();
    }
}

} // namespace zuvo::platform::http
