#include "platform/http/https_get.h"

#include "platform/async/completion.h"
#include "platform/errors/errors.h"

#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace zuvo::platform::http {

using errors::ArgumentError;
using errors::HttpError;
using errors::TimeoutError;

namespace {

/// The longest response head read before it counts as malformed.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
/// The longest chunk-size line of a chunked body.
constexpr qsizetype kMaxChunkLine = 1024;

} // namespace

/// The connection, what it has signalled so far, the bytes read but not yet handed out, and the
/// one coroutine waiting for its next signal.
struct HttpsGetStream::State {
    std::unique_ptr<QSslSocket> socket;
    async::Clock* clock = nullptr;
    bool encrypted = false;
    bool sent = false;
    bool closedByPeer = false;
    bool aborted = false;
    /// A failure of the connection itself (TLS, network), as the socket told it.
    std::optional<std::string> failure;
    /// Bytes read from the connection and not yet parsed.
    QByteArray inbound;

    struct Wake {
        async::Completion<void> done;
        bool timedOut = false;
    };
    std::shared_ptr<Wake> wake;

    void notify() {
        if (auto w = std::exchange(wake, nullptr)) w->done.setValue();
    }

    /// Closes the connection at once. The socket goes through deferred deletion: this may run
    /// inside one of its own signals.
    void close() {
        aborted = true;
        if (socket) {
            socket->disconnect();
            socket->abort();
            socket.release()->deleteLater();
        }
        notify();
    }

    /// Moves what the connection holds into `inbound`, at most `limit` bytes in all there.
    void take(qsizetype limit) {
        if (!socket) return;
        const qint64 room = limit - inbound.size();
        if (room > 0 && socket->bytesAvailable() > 0) inbound += socket->read(std::min<qint64>(room, socket->bytesAvailable()));
    }

    bool ended() const { return closedByPeer || failure.has_value() || aborted; }

    ~State() { close(); }
};

namespace {

using State = HttpsGetStream::State;
using Deadline = std::chrono::steady_clock::time_point;

/// Waits for the connection's next signal; false when `deadline` passes first.
QCoro::Task<bool> _nextSignal(std::shared_ptr<State> state, Deadline deadline) {
    const auto now = state->clock->monotonicNow();
    if (now >= deadline) co_return false;
    auto wake = std::make_shared<State::Wake>();
    state->wake = wake;
    std::weak_ptr<State::Wake> weak = wake;
    async::TimerHandle timer = state->clock->callAfter(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - now), [weak] {
            if (auto w = weak.lock()) {
                w->timedOut = true;
                w->done.setValue();
            }
        });
    co_await wake->done;
    timer.cancel();
    co_return !wake->timedOut;
}

/// Waits until `reached` holds or the connection ended; past `deadline`, a TimeoutError.
QCoro::Task<> _awaitPhase(std::shared_ptr<State> state, std::function<bool()> reached, Deadline deadline,
                          std::chrono::milliseconds limit, const char* message) {
    while (!reached() && !state->ended()) {
        const bool signalled = co_await _nextSignal(state, deadline);
        if (!signalled && !reached() && !state->ended()) {
            throw TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(limit), message);
        }
    }
}

QUrl _checkedUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw ArgumentError("An HTTPS URL without user information is required.");
    }
    return url;
}

/// The request, and nothing in it that tells the server about the person asking: the target,
/// the host (HTTP/1.1 requires it), what is accepted, and that the connection ends with this
/// response. The body is asked for without content coding, so that what arrives is exactly the
/// bytes whose length and digest the caller checks, never a decompression of them.
QByteArray _request(const QUrl& url, const std::string& accept) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = "[" + host + "]";
    if (url.port() != -1) host += ":" + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: " + QByteArray::fromStdString(accept) +
           "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

struct _Head {
    int status = 0;
    std::optional<int64_t> contentLength;
    bool chunked = false;
    QByteArray contentEncoding;
};

/// The status line and headers, up to the blank line that ends them.
_Head _parseHead(const QByteArray& head, const std::string& url) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    _Head parsed;
    if (parts.size() >= 2 && parts[0].startsWith("HTTP/1.")) parsed.status = parts[1].toInt(&ok);
    if (!ok || parsed.status < 100 || parsed.status > 999) throw HttpError("The response's status line is malformed", url);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) throw HttpError("The response's headers are malformed", url);
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0 || (parsed.contentLength && *parsed.contentLength != length)) {
                throw HttpError("The response's Content-Length is malformed", url);
            }
            parsed.contentLength = length;
        } else if (name == "transfer-encoding") {
            if (value.toLower() != "chunked") {
                throw HttpError("The response's transfer coding (" + value.toStdString() + ") is not accepted", url);
            }
            parsed.chunked = true;
        } else if (name == "content-encoding") {
            parsed.contentEncoding = value.toLower();
        }
    }
    // A chunked body carries its own framing; a stated length beside it does not count.
    if (parsed.chunked) parsed.contentLength.reset();
    return parsed;
}

} // namespace

HttpsGetStream::HttpsGetStream(std::shared_ptr<State> state) : _state(std::move(state)) {}

HttpsGetStream::~HttpsGetStream() {
    if (_state) _state->close();
}

QCoro::Task<std::unique_ptr<HttpsGetStream>> HttpsGetStream::open(std::string url, std::string accept,
                                                                  HttpsGetOptions options) {
    const QUrl target = _checkedUrl(url);

    auto state = std::make_shared<State>();
    state->clock = options.clock;
    state->socket = std::make_unique<QSslSocket>();
    QSslSocket* socket = state->socket.get();
    QSslConfiguration tls = options.trust.value_or(QSslConfiguration::defaultConfiguration());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(tls);
    socket->setReadBufferSize(std::max<int64_t>(1, options.readBufferSize));

    std::weak_ptr<State> weak = state;
    const auto onSignal = [weak](std::function<void(State&)> mark) {
        return [weak, mark = std::move(mark)] {
            if (auto s = weak.lock()) {
                mark(*s);
                s->notify();
            }
        };
    };
    const QByteArray request = _request(target, accept);
    QObject::connect(socket, &QSslSocket::encrypted, socket, onSignal([request](State& s) {
        s.encrypted = true;
        s.socket->write(request);
    }));
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, onSignal([](State& s) {
        s.sent = s.sent || (s.socket->bytesToWrite() == 0 && s.socket->encryptedBytesToWrite() == 0);
    }));
    // An answer means the request went, whatever the write signals said.
    QObject::connect(socket, &QSslSocket::readyRead, socket, onSignal([](State& s) { s.sent = s.encrypted; }));
    QObject::connect(socket, &QSslSocket::disconnected, socket, onSignal([](State& s) { s.closedByPeer = true; }));
    QObject::connect(socket, &QSslSocket::errorOccurred, socket, onSignal([](State& s) {
        if (s.socket->error() == QAbstractSocket::RemoteHostClosedError) {
            s.closedByPeer = true;
        } else if (!s.failure) {
            s.failure = s.socket->errorString().toStdString();
        }
    }));

    const auto start = options.clock->monotonicNow();
    socket->connectToHostEncrypted(target.host(), static_cast<quint16>(target.port(443)));

    // Named tasks: g++ 12 mishandles lambdas inside a co_await expression.
    QCoro::Task<> connecting = _awaitPhase(state, [s = state.get()] { return s->encrypted; },
                                           start + options.connectTimeout, options.connectTimeout,
                                           "The HTTPS connection was not established");
    co_await std::move(connecting);
    if (!state->encrypted) throw HttpError(state->failure.value_or("The HTTPS connection was closed"), url);
    QCoro::Task<> sending = _awaitPhase(state, [s = state.get()] { return s->sent; }, start + options.openTimeout,
                                        options.openTimeout, "The HTTPS request was not sent");
    co_await std::move(sending);
    if (!state->sent && state->failure) throw HttpError(*state->failure, url);

    // The head, read whole however the connection cuts it.
    qsizetype headEnd = -1;
    const auto headArrived = [s = state.get(), &headEnd] {
        s->take(kMaxHeadBytes);
        headEnd = s->inbound.indexOf("\r\n\r\n");
        return headEnd >= 0 || s->inbound.size() >= kMaxHeadBytes;
    };
    QCoro::Task<> heading = _awaitPhase(state, headArrived, options.clock->monotonicNow() + options.headTimeout,
                                        options.headTimeout, "The HTTPS response head did not arrive");
    co_await std::move(heading);
    if (headEnd < 0) {
        if (state->inbound.size() >= kMaxHeadBytes) throw HttpError("The response head is too long", url);
        throw HttpError(state->failure.value_or("The connection closed before the response head"), url);
    }
    const _Head head = _parseHead(state->inbound.left(headEnd), url);
    state->inbound.remove(0, headEnd + 4);
    if (!head.contentEncoding.isEmpty() && head.contentEncoding != "identity") {
        throw HttpError("The response is content-encoded (" + head.contentEncoding.toStdString() +
                            "); only the bytes as sent are accepted",
                        url);
    }

    auto stream = std::unique_ptr<HttpsGetStream>(new HttpsGetStream(state));
    stream->_url = url;
    stream->_chunkTimeout = options.chunkTimeout;
    stream->_readBufferSize = std::max<int64_t>(1, options.readBufferSize);
    stream->_head.status = head.status;
    stream->_head.contentLength = head.contentLength;
    stream->_chunked = head.chunked;
    // Responses that carry no body by their status.
    const bool bodiless = head.status < 200 || head.status == 204 || head.status == 304;
    stream->_bodyLeft = bodiless ? std::optional<int64_t>(0) : head.contentLength;
    co_return stream;
}

QCoro::Task<std::optional<QByteArray>> HttpsGetStream::nextChunk() {
    const auto state = _state;
    const std::string url = _url;
    const auto limit = _chunkTimeout;
    const Deadline deadline = state->clock->monotonicNow() + limit;
    while (!state->aborted && !_ended) {
        std::optional<QByteArray> piece = _decode();
        if (piece) co_return piece;
        if (_ended) break;
        state->take(static_cast<qsizetype>(std::max<int64_t>(_readBufferSize, kMaxChunkLine)));
        if (_canDecode()) continue;
        if (state->failure) throw HttpError(*state->failure, url);
        if (state->closedByPeer && (!state->socket || state->socket->bytesAvailable() == 0)) {
            // Only a body that runs to the end of the connection may end here.
            if (_chunked || (_bodyLeft && *_bodyLeft > 0)) {
                throw HttpError("The connection closed before the end of the body", url);
            }
            _ended = true;
            break;
        }
        const bool signalled = co_await _nextSignal(state, deadline);
        if (!signalled) {
            throw TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(limit),
                               "The HTTPS response body stalled");
        }
    }
    // The whole body is in: nothing more is wanted of the connection.
    if (_ended && !state->aborted) state->close();
    co_return std::nullopt;
}

bool HttpsGetStream::_canDecode() const {
    const QByteArray& in = _state->inbound;
    if (!_chunked) return !in.isEmpty() || (_bodyLeft && *_bodyLeft == 0);
    if (_chunkLeft > 0) return !in.isEmpty();
    // A size line (after the previous chunk's line break), or the trailers after the last one.
    return in.contains('\n') || in.size() >= kMaxChunkLine;
}

std::optional<QByteArray> HttpsGetStream::_decode() {
    QByteArray& in = _state->inbound;
    const auto handOut = [&](int64_t available) {
        const qsizetype size = static_cast<qsizetype>(std::min<int64_t>(available, _readBufferSize));
        QByteArray piece = in.left(size);
        in.remove(0, size);
        return piece;
    };
    if (!_chunked) {
        if (_bodyLeft && *_bodyLeft == 0) {
            _ended = true;
            return std::nullopt;
        }
        if (in.isEmpty()) return std::nullopt;
        QByteArray piece = handOut(_bodyLeft ? std::min<int64_t>(*_bodyLeft, in.size()) : in.size());
        if (_bodyLeft) *_bodyLeft -= piece.size();
        return piece;
    }
    while (true) {
        if (_chunkLeft > 0) {
            if (in.isEmpty()) return std::nullopt;
            QByteArray piece = handOut(std::min<int64_t>(_chunkLeft, in.size()));
            _chunkLeft -= piece.size();
            if (_chunkLeft == 0) _chunkLineBreakDue = true;
            return piece;
        }
        const qsizetype lineEnd = in.indexOf('\n');
        if (lineEnd < 0) {
            if (in.size() >= kMaxChunkLine) throw HttpError("The response's chunked framing is malformed", _url);
            return std::nullopt;
        }
        const QByteArray line = in.left(lineEnd).trimmed();
        in.remove(0, lineEnd + 1);
        if (_chunkLineBreakDue) {
            // The line break that ends the chunk's data.
            if (!line.isEmpty()) throw HttpError("The response's chunked framing is malformed", _url);
            _chunkLineBreakDue = false;
            continue;
        }
        if (_inTrailers) {
            if (line.isEmpty()) {
                _ended = true;
                return std::nullopt;
            }
            continue;
        }
        bool ok = false;
        // The size in hex, before any chunk extension.
        const qlonglong size = line.split(';').front().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) throw HttpError("The response's chunked framing is malformed", _url);
        if (size == 0) {
            _inTrailers = true;
            continue;
        }
        _chunkLeft = size;
    }
}

void HttpsGetStream::abort() { _state->close(); }

} // namespace zuvo::platform::http
