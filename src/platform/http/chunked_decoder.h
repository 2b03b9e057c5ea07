#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace zuvo::platform::http {

/// The data of a chunked body (RFC 9112, section 7.1), taken as it arrives in any pieces. The
/// framing is read strictly: a size is hex digits only, an extension starts with ';', every line
/// ends with CRLF, and no line is longer than a fixed bound however slowly it arrives. Malformed
/// framing is an HttpError carrying the URL.
class ChunkedDecoder {
public:
    explicit ChunkedDecoder(std::string url) : _url(std::move(url)) {}

    /// The data bytes among `raw`; bytes after the end of the body are ignored.
    QByteArray take(std::string_view raw);

    /// Whether the last chunk and the trailers have been read.
    bool ended() const noexcept { return _step == Step::ended; }

private:
    enum class Step { sizeLine, data, dataEnd, trailer, ended };

    /// Handles a complete line (without its CRLF).
    void _line(std::string_view line);
    [[noreturn]] void _malformed() const;

    std::string _url;
    Step _step = Step::sizeLine;
    std::string _pending;
    int64_t _chunkLeft = 0;
    int64_t _trailerBytes = 0;
};

} // namespace zuvo::platform::http
