#include "platform/http/chunked_decoder.h"

#include "platform/errors/errors.h"

#include <algorithm>
#include <cctype>

namespace zuvo::platform::http {

namespace {

/// The longest chunk-size line (extensions included) or trailer line, its CRLF included.
constexpr size_t kMaxLine = 1024;
/// The most trailer bytes read after the last chunk.
constexpr int64_t kMaxTrailerBytes = 64 * 1024;
/// Hex digits of the largest size taken: 15 keep it below 2^60.
constexpr size_t kMaxSizeDigits = 15;

} // namespace

void ChunkedDecoder::_malformed() const { throw errors::HttpError("The response's chunked framing is malformed", _url); }

QByteArray ChunkedDecoder::take(std::string_view raw) {
    QByteArray data;
    while (!raw.empty() && _step != Step::ended) {
        if (_step == Step::data) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(_chunkLeft, static_cast<int64_t>(raw.size())));
            data.append(raw.data(), static_cast<qsizetype>(n));
            raw.remove_prefix(n);
            _chunkLeft -= static_cast<int64_t>(n);
            if (_chunkLeft == 0) _step = Step::dataEnd;
            continue;
        }
        // A line: the bound holds byte by byte, not only once a line break is seen.
        const size_t lineBreak = raw.find('\n');
        const size_t n = lineBreak == std::string_view::npos ? raw.size() : lineBreak + 1;
        if (_pending.size() + n > kMaxLine) _malformed();
        _pending.append(raw.substr(0, n));
        raw.remove_prefix(n);
        if (lineBreak == std::string_view::npos) break;
        if (!_pending.ends_with("\r\n")) _malformed();
        const std::string line = _pending.substr(0, _pending.size() - 2);
        _pending.clear();
        _line(line);
    }
    return data;
}

void ChunkedDecoder::_line(std::string_view line) {
    switch (_step) {
    case Step::dataEnd:
        if (!line.empty()) _malformed();
        _step = Step::sizeLine;
        return;
    case Step::sizeLine: {
        const size_t digits = std::min(line.find_first_not_of("0123456789abcdefABCDEF"), line.size());
        if (digits == 0 || digits > kMaxSizeDigits) _malformed();
        // After the size only an extension: optional whitespace, then ';'.
        const std::string_view rest = line.substr(digits);
        const size_t extension = rest.find_first_not_of(" \t");
        if (extension != std::string_view::npos && rest[extension] != ';') _malformed();
        if (rest.find_first_of("\r\n") != std::string_view::npos) _malformed();
        _chunkLeft = std::stoll(std::string(line.substr(0, digits)), nullptr, 16);
        _step = _chunkLeft == 0 ? Step::trailer : Step::data;
        return;
    }
    case Step::trailer:
        _trailerBytes += static_cast<int64_t>(line.size()) + 2;
        if (_trailerBytes > kMaxTrailerBytes || line.find('\r') != std::string_view::npos) _malformed();
        if (line.empty()) _step = Step::ended;
        return;
    case Step::data:
    case Step::ended:
        return;
    }
}

} // namespace zuvo::platform::http
