#pragma once

#include "platform/async/clock.h"

#include <QByteArray>
#include <QCoroTask>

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
    /// What the stream holds unread at once, and the largest chunk handed out. At least 1024
    /// bytes, the least curl reads at once: a smaller size is taken as 1024.
    int64_t readBufferSize = 64 * 1024;
    /// The most body bytes taken; the transfer stops before a chunk that would pass it is kept.
    std::optional<int64_t> bodyLimit;
    /// For tests only: PEM authorities to trust instead of the system's. The peer is verified in
    /// full whatever is given, and TLS errors are never ignored.
    std::optional<std::string> trustPem;
    async::Clock* clock = &async::systemClock();
};

/// The status line and the headers the body depends on.
struct HttpsResponseHead {
    int status = 0;
    /// The stated Content-Length, none without one.
    std::optional<int64_t> contentLength;
};

/// One HTTPS GET over HTTP/1.1, streamed: open (connection, TLS, request, response head), then
/// the body chunk by chunk, then the end. Each GET has its own connection, which is never shared
/// or kept; redirects are never followed; the request carries only its host and what it
/// accepts, so nothing tells the server about the person asking, and the body chunks are
/// exactly the bytes the server sent (a content-encoded body is refused). Destroying the stream
/// (or abort) closes its connection.
class HttpsGetStream {
public:
    /// Sends the GET and waits for the response head. A URL that is not https, or that carries
    /// user information, is an ArgumentError before any connection; a TLS or network failure,
    /// or a response that HTTP/1.1 does not allow, is an HttpError carrying the URL.
    static QCoro::Task<std::unique_ptr<HttpsGetStream>> open(std::string url, std::string accept,
                                                             HttpsGetOptions options = {});

    ~HttpsGetStream();
    HttpsGetStream(const HttpsGetStream&) = delete;
    HttpsGetStream& operator=(const HttpsGetStream&) = delete;

    const HttpsResponseHead& head() const noexcept { return _head; }
    const std::string& url() const noexcept { return _url; }

    /// The next body bytes (at most the read-buffer size), or none at the end of the body or
    /// once the body would pass the body limit (see exceededLimit). A silence longer than the
    /// chunk limit is a TimeoutError; a broken transfer an HttpError.
    QCoro::Task<std::optional<QByteArray>> nextChunk();

    /// Whether the body went past the body limit; the stream then gives nothing more.
    bool exceededLimit() const noexcept;

    /// Stops the transfer and closes the connection; the stream gives nothing more.
    void abort();

    class Transfer;

private:
    explicit HttpsGetStream(std::shared_ptr<Transfer> transfer);

    std::shared_ptr<Transfer> _transfer;
    std::string _url;
    HttpsResponseHead _head;
};

} // namespace zuvo::platform::http
