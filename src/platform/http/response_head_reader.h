#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuvo::platform::http {

/// Reads a response head line by line as HTTP/1.1 frames it (RFC 9112), more strictly than the
/// transfer underneath: interim (1xx) heads are skipped, a folded line continues its field, and
/// a malformed status line, field line or Content-Length, any transfer coding but chunked and
/// any content coding but identity are refused with an HttpError carrying the URL, as is
/// framing RFC 9112 calls faulty: a transfer coding beside a Content-Length, a transfer coding in
/// an HTTP/1.0 response, and either of them in an interim head. A fold that continues a
/// Content-Length or a Transfer-Encoding is refused too: curl, which does not unfold, would frame
/// the body otherwise.
class ResponseHeadReader {
public:
    explicit ResponseHeadReader(std::string url) : _url(std::move(url)) {}

    /// Takes the next line, its line break included. True once the final head is complete.
    bool take(std::string_view line);

    bool complete() const noexcept { return _complete; }
    int status() const noexcept { return _status; }
    /// The stated length; none without one, or when the body is chunked.
    std::optional<int64_t> contentLength() const noexcept { return _contentLength; }
    bool chunked() const noexcept { return _chunked; }

private:
    void _statusLine(std::string_view line);
    /// An interim head frames no body: one that states a length or a coding is refused.
    void _finishInterim();
    /// Checks the final head's fields once all of them (folded lines joined) are in.
    void _finish();

    std::string _url;
    bool _complete = false;
    bool _awaitingStatus = true;
    int _status = 0;
    bool _http10 = false;
    int64_t _headBytes = 0;
    std::vector<std::pair<std::string, std::string>> _fields;
    std::optional<int64_t> _contentLength;
    bool _chunked = false;
};

} // namespace zuvo::platform::http
