/*
 * Runs an HTTPS server on the loopback address that answers requests by path with scripted
 * responses. An accepted connection goes through the TLS handshake, is read up to the blank line
 * after the request head, and gets one response, written piece by piece with the scripted pauses
 * and then ended as the script says. Live connections sit in `_open`, while `_log` keeps a record
 * of each connection after it closes; the connection's index links the two. Everything is driven
 * by Qt signals and timers, so an event loop must run, and pauses follow `clock` instead when a
 * test sets one.
 */
#include "support/gateway/test_gateway.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace zuvo::testing {

namespace {

/// Hands every accepted descriptor to the gateway before Qt wraps it in a plain socket.
class _Server final : public QTcpServer {
public:
    explicit _Server(std::function<void(qintptr)> accept) : _acceptFn(std::move(accept)) {}

protected:
    // The descriptor is not queued as a pending connection; the QSslSocket made in _accept() takes
    // it over.
    void incomingConnection(qintptr descriptor) override { _acceptFn(descriptor); }

private:
    std::function<void(qintptr)> _acceptFn;
};

std::string _lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string _trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// A status outside the list gets a filler phrase; clients go by the number.
std::string _reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

constexpr int64_t kEndlessPiece = 64 * 1024;

} // namespace

struct TestGateway::_Open {
    // Position of this connection in `_log`. It stays valid because `_log` only grows.
    size_t index = 0;
    // Null once the connection has closed, so code that runs later has to check it.
    std::unique_ptr<QSslSocket> socket;
    std::string buffer;
    // Set when the first full request head has arrived. Later bytes are still buffered but get no
    // answer.
    bool answered = false;
    bool chunked = false;
    /// The TCP connection is to be cut once what was written has gone out.
    bool cutPending = false;
    // Body bytes of an endless response not yet handed to the socket; 0 for other responses.
    int64_t endlessLeft = 0;
    /// Pauses waiting on the test's clock.
    std::vector<platform::async::TimerHandle> pauses;
};

GatewayResponse GatewayResponse::body(std::string_view bytes, bool statedLength, size_t pieces) {
    GatewayResponse r;
    // Without a stated length `contentLength` stays empty, and _respond() then uses chunked
    // transfer encoding.
    if (statedLength) r.contentLength = static_cast<int64_t>(bytes.size());
    pieces = std::max<size_t>(1, pieces);
    // Rounded up, so there are never more than `pieces` chunks, but there can be fewer: 10 bytes
    // in 4 pieces give 3, 3, 3 and 1, while 6 bytes in 4 pieces give 2, 2 and 2. Empty input makes
    // the step 0, but the loop then does not run.
    const size_t step = (bytes.size() + pieces - 1) / pieces;
    for (size_t at = 0; at < bytes.size(); at += step) r.chunks.push_back({{}, std::string(bytes.substr(at, step))});
    return r;
}

GatewayResponse GatewayResponse::statusOnly(int status, std::vector<std::pair<std::string, std::string>> headers) {
    GatewayResponse r;
    r.status = status;
    r.headers = std::move(headers);
    // A stated length of 0 tells the client that the response is complete after the head; left
    // empty, it would make the response chunked.
    r.contentLength = 0;
    return r;
}

GatewayResponse GatewayResponse::rawBytes(std::string_view bytes, size_t pieceSize, std::chrono::milliseconds pause,
                                          End end) {
    GatewayResponse r;
    // No status line or headers are added to raw bytes, so `bytes` has to hold them if the client
    // should see any.
    r.raw = true;
    r.end = end;
    pieceSize = std::max<size_t>(1, pieceSize);
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
        // The pause lies between pieces, not before the first: 10 bytes with a piece size of 4 go
        // out as 4 at once, then 4 and 2, each after `pause`.
        r.chunks.push_back({at == 0 ? std::chrono::milliseconds(0) : pause, std::string(bytes.substr(at, pieceSize))});
    }
    return r;
}

// Port 0 lets the system choose a free port, which port() and origin() report.
TestGateway::TestGateway() : TestGateway(TestCertificate::make(), 0) {}

TestGateway::TestGateway(TestCertificate certificate, uint16_t port) : _certificate(std::move(certificate)) {
    _server = std::make_unique<_Server>([this](qintptr descriptor) { _accept(descriptor); });
    if (!_server->listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("test gateway: cannot listen: " + _server->errorString().toStdString());
    }
}

TestGateway::~TestGateway() {
    for (auto& open : _open) {
        if (!open->socket) continue;
        // Removes the signal handlers before abort(). Otherwise the `disconnected` handler would
        // erase from `_open` while this loop walks it.
        open->socket->disconnect();
        open->socket->abort();
    }
    _open.clear();
    _server->close();
}

std::string TestGateway::origin() const { return "https://127.0.0.1:" + std::to_string(port()); }

uint16_t TestGateway::port() const { return _server->serverPort(); }

// Replaces an earlier script for the path. A response already under way goes on from its own copy.
void TestGateway::serve(const std::string& path, GatewayResponse response) { _paths[path] = std::move(response); }

bool TestGateway::allClosed() const {
    return std::all_of(_log.begin(), _log.end(), [](const auto& c) { return c.closed; });
}

bool TestGateway::allSent() const {
    return std::all_of(_open.begin(), _open.end(), [](const auto& open) {
        // Two buffers have to be empty: plain bytes waiting for encryption, and encrypted bytes
        // waiting for the kernel. Closed connections do not count.
        return !open->socket || (open->socket->bytesToWrite() == 0 && open->socket->encryptedBytesToWrite() == 0);
    });
}

void TestGateway::_accept(std::intptr_t descriptor) {
    auto open = std::make_shared<_Open>();
    open->index = _log.size();
    _log.push_back({});
    open->socket = std::make_unique<QSslSocket>();
    if (!open->socket->setSocketDescriptor(descriptor)) throw std::runtime_error("test gateway: bad descriptor");
    // What is written goes out at once, as scripted: no small write waits for the client's
    // acknowledgement of the one before (Nagle's algorithm).
    open->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    open->socket->setSslConfiguration(_certificate.serverConfiguration());
    QSslSocket* socket = open->socket.get();
    // The handlers belong to the socket, and the socket belongs to `open`; a strong pointer in
    // them would keep both alive in a cycle.
    std::weak_ptr<_Open> weak = open;
    QObject::connect(socket, &QSslSocket::encrypted, socket, [this, weak] {
        if (auto o = weak.lock()) _log[o->index].encrypted = true;
    });
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, weak] {
        if (auto o = weak.lock()) _read(o);
    });
    // An endless body is topped up as the socket drains: the plain bytes once encrypted, the
    // encrypted ones once the kernel took them (a client that stopped reading resumes only the
    // latter).
    QObject::connect(socket, &QSslSocket::bytesWritten, socket, [this, weak] {
        if (auto o = weak.lock(); o && o->endlessLeft > 0) _writeEndless(o);
    });
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this, weak] {
        auto o = weak.lock();
        if (!o) return;
        _cutWhenSent(o);
        if (o->endlessLeft > 0) _writeEndless(o);
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, [this, weak] {
        auto o = weak.lock();
        if (!o) return;
        _log[o->index].closed = true;
        o->endlessLeft = 0;
        // The socket is still emitting this signal, so it must not be deleted here; deleteLater()
        // waits for the event loop. Releasing it also leaves the null that other code checks for.
        // `o` keeps the rest alive until the handler ends, after which its waiting pauses go with
        // it.
        o->socket.release()->deleteLater();
        _open.erase(std::remove(_open.begin(), _open.end(), o), _open.end());
    });
    // This is the lasting strong reference. Without it the connection would be destroyed on return
    // and every weak pointer above would be empty.
    _open.push_back(open);
    // The TCP connection stays open, but the TLS handshake is never answered.
    if (stallHandshakes) return;
    _after(open, handshakeDelay, [weak] {
        if (auto o = weak.lock(); o && o->socket) o->socket->startServerEncryption();
    });
}

void TestGateway::_read(const std::shared_ptr<_Open>& open) {
    open->buffer += open->socket->readAll().toStdString();
    if (open->answered) return;
    const auto end = open->buffer.find("\r\n\r\n");
    // A head may arrive in several reads; the buffer is kept until the blank line is there.
    if (end == std::string::npos) return;
    open->answered = true;

    GatewayRequest request;
    request.connection = static_cast<int>(open->index);
    const std::string head = open->buffer.substr(0, end);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto space = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', space + 1);
    request.method = requestLine.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from
    // position 4.
    request.path = requestLine.substr(space + 1, secondSpace - space - 1);
    // `lineEnd` marks the line break before the header to be read. The last header has no break
    // after it, since `head` stops before the blank line, and so runs to the end. Names are stored
    // in lower case, and a repeated header keeps its last value.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const auto colon = line.find(':');
        if (colon != std::string::npos) request.headers[_lower(line.substr(0, colon))] = _trim(line.substr(colon + 1));
        lineEnd = next;
    }
    // Recorded before the answer, so requests that get a 404 or a stalled response are listed too.
    _requests.push_back(request);

    const auto scripted = _paths.find(request.path);
    const GatewayResponse response =
        scripted == _paths.end() ? GatewayResponse::statusOnly(404) : scripted->second;
    _respond(open, response);
}

void TestGateway::_respond(const std::shared_ptr<_Open>& open, const GatewayResponse& response) {
    if (response.stallBeforeHead) return;
    if (response.raw) {
        _writeChunk(open, response, 0);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + _reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    // The stated length is sent as scripted and is not compared with the chunks, so a script can
    // promise more bytes than it delivers.
    open->chunked = !response.contentLength;
    head += open->chunked ? "Transfer-Encoding: chunked\r\n"
                          : "Content-Length: " + std::to_string(*response.contentLength) + "\r\n";
    head += "\r\n";
    open->socket->write(head.data(), static_cast<qint64>(head.size()));
    // An endless response uses neither `chunks` nor `end`: the connection stays open after its
    // last byte.
    if (response.endlessBytes > 0) {
        open->endlessLeft = response.endlessBytes;
        _writeEndless(open);
        return;
    }
    _writeChunk(open, response, 0);
}

void TestGateway::_writeChunk(const std::shared_ptr<_Open>& open, const GatewayResponse& response, size_t index) {
    if (!open->socket) return;
    if (index == response.chunks.size()) {
        // The zero-size chunk tells the client that the body is complete. With stallAfterChunks it
        // is held back and the client goes on waiting. A raw response never sets `chunked`, so
        // nothing is added to it.
        if (open->chunked && !response.stallAfterChunks) open->socket->write("0\r\n\r\n");
        _end(open, response.end);
        return;
    }
    const auto& chunk = response.chunks[index];
    std::weak_ptr<_Open> weak = open;
    // The lambda holds its own copy of the response because the caller's is gone by the time a
    // pause ends. Each piece schedules the next, which keeps them in order.
    auto write = [this, weak, response, index] {
        auto o = weak.lock();
        if (!o || !o->socket) return;
        _writeBody(o, response.chunks[index].bytes);
        _writeChunk(o, response, index + 1);
    };
    _after(open, chunk.pauseBefore, write);
}

void TestGateway::_after(const std::shared_ptr<_Open>& open, std::chrono::milliseconds pause, std::function<void()> then) {
    // Without a pause the step runs before _after() returns. Otherwise the wait is tied to the
    // connection: the handle is kept in `pauses`, or the socket is the Qt timer's context, which
    // drops the call once the socket is destroyed.
    if (pause.count() == 0) {
        then();
    } else if (clock) {
        open->pauses.push_back(clock->callAfter(pause, std::move(then)));
    } else {
        QTimer::singleShot(pause, open->socket.get(), std::move(then));
    }
}

void TestGateway::_end(const std::shared_ptr<_Open>& open, GatewayResponse::End end) {
    if (end == GatewayResponse::End::stay || !open->socket) return;
    QSslSocket* socket = open->socket.get();
    if (end == GatewayResponse::End::close) {
        // Qt sends what is still buffered before it closes, so the last chunk is not lost.
        socket->disconnectFromHost();
        return;
    }
    open->cutPending = true;
    _cutWhenSent(open);
}

void TestGateway::_cutWhenSent(const std::shared_ptr<_Open>& open) {
    QSslSocket* socket = open->socket.get();
    // Tried at once from _end() and again after each encrypted write; the first call that finds
    // both buffers empty does the cut.
    if (!socket || !open->cutPending || socket->bytesToWrite() > 0 || socket->encryptedBytesToWrite() > 0) return;
    // Everything written is on the wire; the TCP connection ends under the TLS session, which
    // never says close_notify.
    open->cutPending = false;
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
}

void TestGateway::_writeEndless(const std::shared_ptr<_Open>& open) {
    // Keep a little ahead of the client: more goes out only as the socket drains.
    while (open->socket && open->endlessLeft > 0 && open->socket->bytesToWrite() + open->socket->encryptedBytesToWrite() < 4 * kEndlessPiece) {
        // The last piece may be short: 100,000 bytes go out as 65,536 and 34,464. The loop pauses
        // once 262,144 bytes are waiting in the socket's buffers.
        const int64_t size = std::min(kEndlessPiece, open->endlessLeft);
        open->endlessLeft -= size;
        _writeBody(open, std::string(static_cast<size_t>(size), 'z'));
        if (open->endlessLeft == 0 && open->chunked) open->socket->write("0\r\n\r\n");
    }
}

void TestGateway::_writeBody(const std::shared_ptr<_Open>& open, std::string_view bytes) {
    // A chunk of size 0 would mean the end of the body, so empty pieces are skipped.
    if (bytes.empty()) return;
    std::string framed;
    if (open->chunked) {
        char size[32];
        // The chunk size is written in hexadecimal: 65,536 bytes are announced as "10000".
        std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
        framed = std::string(size) + std::string(bytes) + "\r\n";
    } else {
        framed = std::string(bytes);
    }
    open->socket->write(framed.data(), static_cast<qint64>(framed.size()));
    // Counts the bytes without chunk framing, as they are handed to the socket. For a raw response
    // this includes any head in its bytes.
    _log[open->index].bodyBytesSent += static_cast<int64_t>(bytes.size());
}

std::string gzipped(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits plus 16: the gzip wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: init");
    }
    // deflateBound() gives the worst-case size, so the single Z_FINISH call below has room to
    // complete; any result but Z_STREAM_END is an error.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: deflate");
    out.resize(stream.total_out);
    return out;
}

} // namespace zuvo::testing
