#pragma once

#include "platform/async/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zuvo::platform::http {

/// How one HTTPS GET runs. Every phase has its own limit on `clock`; past it the GET fails with
/// a TimeoutError.
struct HttpsGetOptions {
    /// From the start until the TLS session is up (connection and handshake).
    std::chrono::milliseconds connectTimeout{8'000};
    /// From the start until the request has been sent.
    std::chrono::milliseconds openTimeout{8'000};
    /// From the request sent until the status line and headers arrived.
    std::chrono::milliseconds headTimeout{8'000};
    /// The longest silence between two body chunks; it starts again with every chunk.
    std::chrono::milliseconds chunkTimeout{8'000};
    /// What the connection may hold unread at once, and the largest chunk handed out.
    int64_t readBufferSize = 64 * 1024;
    /// For tests only: the authorities to trust instead of the system's. The peer is verified
    /// in full whatever is given, and TLS errors are never ignored.
    std::optional<QSslConfiguration> trust;
    async::Clock* clock = &async::systemClock();
};

/// The status line and the headers the body depends on.
struct HttpsResponseHead {
    int status = 0;
    /// The stated Content-Length, none without one.
    std::optional<int64_t> contentLength;
};

/// One HTTPS GET, streamed: open (connection, TLS, request, response head), then the body chunk
/// by chunk, then the end. Each GET has its own connection, which is never shared or kept;
/// redirects are never followed; the request carries only its host, what it accepts, identity
/// encoding and the end of the connection, so the body chunks are exactly the bytes the server
/// sent (a content-encoded body is refused) and nothing tells the server about the person
/// asking. Destroying the stream (or abort) closes its connection.
class HttpsGetStream {
public:
    /// Sends the GET and waits for the response head. A URL that is not https, or that carries
    /// user information, is an ArgumentError before any connection; a TLS or network failure
    /// is an HttpError carrying the URL.
    static QCoro::Task<std::unique_ptr<HttpsGetStream>> open(std::string url, std::string accept,
                                                             HttpsGetOptions options = {});

    ~HttpsGetStream();
    HttpsGetStream(const HttpsGetStream&) = delete;
    HttpsGetStream& operator=(const HttpsGetStream&) = delete;

    const HttpsResponseHead& head() const noexcept { return _head; }
    const std::string& url() const noexcept { return _url; }

    /// The next body bytes (at most the read-buffer size), or none at the end of the body. A
    /// silence longer than the chunk limit is a TimeoutError; a broken transfer an HttpError.
    QCoro::Task<std::optional<QByteArray>> nextChunk();

    /// Stops the transfer and closes the connection; the stream gives nothing more.
    void abort();

    struct State;

private:
    explicit HttpsGetStream(std::shared_ptr<State> state);
    /// The next body bytes from what has been read, none when more must be read first (or the
    /// body ended); malformed chunked framing is an HttpError.
    std::optional<QByteArray> _decode();
    /// Whether what has been read lets _decode make progress.
    bool _canDecode() const;

    std::shared_ptr<State> _state;
    std::string _url;
    std::chrono::milliseconds _chunkTimeout{};
    int64_t _readBufferSize = 1;
    HttpsResponseHead _head;
    /// The body's framing: chunked, a stated length (what is left of it), or to the end of
    /// the connection.
    bool _chunked = false;
    std::optional<int64_t> _bodyLeft;
    int64_t _chunkLeft = 0;
    bool _chunkLineBreakDue = false;
    bool _inTrailers = false;
    bool _ended = false;
};

} // namespace zuvo::platform::http
