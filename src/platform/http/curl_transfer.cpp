#include "platform/http/curl_transfer.h"

#include "platform/errors/errors.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace zuvo::platform::http {

using errors::HttpError;
using errors::TimeoutError;
using Transfer = HttpsGetStream::Transfer;

namespace {

/// curl's own connection limit, far beyond the phase limits: those end a stalled connection
/// first, on the wallet's clock.
constexpr long kCurlConnectBackstopMs = 10L * 60 * 1000;

/// The least receive buffer curl takes (CURLOPT_BUFFERSIZE).
constexpr int64_t kLeastReadBuffer = 1024;

/// curl_global_init once per process, before the first handle (it is not thread-safe).
void _initCurl(const std::string& url) {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) throw HttpError(curl_easy_strerror(initialised), url);
}

template <class T>
void _set(CURL* easy, CURLoption option, T value, const std::string& url) {
    if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK) {
        throw HttpError(curl_easy_strerror(code), url);
    }
}

} // namespace

Transfer::Transfer(std::string url, const HttpsGetOptions& options)
    : _url(std::move(url)), _options(options), _head(_url) {
    // curl reads at least this much at once, so no smaller bound could hold.
    _options.readBufferSize = std::max(kLeastReadBuffer, _options.readBufferSize);
}

std::shared_ptr<Transfer> Transfer::start(const std::string& target, std::string url, const std::string& accept,
                                          const HttpsGetOptions& options) {
    _initCurl(url);
    auto transfer = std::make_shared<Transfer>(std::move(url), options);
    transfer->_configure(target, accept);
    transfer->_start = options.clock->monotonicNow();
    if (const CURLMcode code = curl_multi_add_handle(transfer->_multi, transfer->_easy); code != CURLM_OK) {
        throw HttpError(curl_multi_strerror(code), transfer->_url);
    }
    transfer->_attached = true;
    transfer->_armPhaseTimer();
    return transfer;
}

void Transfer::_configure(const std::string& target, const std::string& accept) {
    _multi = curl_multi_init();
    _easy = curl_easy_init();
    if (!_multi || !_easy) throw HttpError("The HTTPS client could not be created", _url);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &Transfer::_onSocketChange);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &Transfer::_onTimerChange);
    curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);

    _set(_easy, CURLOPT_ERRORBUFFER, _errorText, _url);
    _set(_easy, CURLOPT_URL, target.c_str(), _url);
    _set(_easy, CURLOPT_PROTOCOLS_STR, "https", _url);
    _set(_easy, CURLOPT_REDIR_PROTOCOLS_STR, "https", _url);
    _set(_easy, CURLOPT_FOLLOWLOCATION, 0L, _url);
    _set(_easy, CURLOPT_MAXREDIRS, 0L, _url);
    _set(_easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1), _url);
    // One connection of its own, closed at the end: nothing shared with or kept for another GET.
    _set(_easy, CURLOPT_FRESH_CONNECT, 1L, _url);
    _set(_easy, CURLOPT_FORBID_REUSE, 1L, _url);
    // Straight to the host: no proxy from the environment.
    _set(_easy, CURLOPT_PROXY, "", _url);
    _set(_easy, CURLOPT_NOSIGNAL, 1L, _url);
    // A name lookup runs on curl's resolver thread. Ending the transfer while it still runs
    // (a phase limit, an abort) would join that thread here on the UI thread, for as long as
    // the system's name servers take to give up; with this, curl lets it go instead, and the
    // thread frees what it holds once the lookup returns.
    _set(_easy, CURLOPT_QUICK_EXIT, 1L, _url);
    _set(_easy, CURLOPT_SSL_VERIFYPEER, 1L, _url);
    _set(_easy, CURLOPT_SSL_VERIFYHOST, 2L, _url);
    if (_options.trustPem) {
        curl_blob blob{};
        blob.data = _options.trustPem->data();
        blob.len = _options.trustPem->size();
        blob.flags = CURL_BLOB_COPY;
        _set(_easy, CURLOPT_CAINFO_BLOB, &blob, _url);
        // Only these authorities: not the system's directory beside them.
        _set(_easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr), _url);
    }
    _set(_easy, CURLOPT_CONNECTTIMEOUT_MS, kCurlConnectBackstopMs, _url);
    // The request: curl's Host, and in place of its "Accept: */*" what the caller accepts. No
    // agent and no content coding are asked for; the body comes as sent, chunk framing
    // included, and is unframed here (curl is lenient with chunk lines).
    const std::string acceptLine = "Accept: " + accept;
    if (acceptLine.find_first_of("\r\n") != std::string::npos) throw errors::ArgumentError("A header value holds a line break.");
    _requestHeaders = curl_slist_append(nullptr, acceptLine.c_str());
    if (!_requestHeaders) throw HttpError("The HTTPS client could not be created", _url);
    _set(_easy, CURLOPT_HTTPHEADER, _requestHeaders, _url);
    _set(_easy, CURLOPT_HTTP_CONTENT_DECODING, 0L, _url);
    _set(_easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L, _url);
    _set(_easy, CURLOPT_BUFFERSIZE, static_cast<long>(std::min<int64_t>(_options.readBufferSize, CURL_MAX_READ_SIZE)), _url);
    _set(_easy, CURLOPT_HEADERFUNCTION, &Transfer::_onHeader, _url);
    _set(_easy, CURLOPT_HEADERDATA, this, _url);
    _set(_easy, CURLOPT_WRITEFUNCTION, &Transfer::_onWrite, _url);
    _set(_easy, CURLOPT_WRITEDATA, this, _url);
}

Transfer::~Transfer() {
    _detach();
    if (_easy) curl_easy_cleanup(_easy);
    if (_multi) curl_multi_cleanup(_multi);
    curl_slist_free_all(_requestHeaders);
    // Never inside a notifier's signal: whoever runs one holds the transfer.
    _sockets.clear();
    _retired.clear();
}

size_t Transfer::_onHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t._failure) return 0;
    t._headStarted = true;
    if (t._head.complete()) return n;
    try {
        if (t._head.take(std::string_view(data, n)) && t._head.chunked()) t._chunks.emplace(t._url);
    } catch (...) {
        t._failure = std::current_exception();
        return 0;
    }
    return n;
}

size_t Transfer::_onWrite(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t._failure || t._exceeded || !t._head.complete()) return CURL_WRITEFUNC_ERROR;
    // The reader is behind: curl keeps these bytes and hands them again once resumed.
    if (!t._buffer.isEmpty() && t._buffer.size() + static_cast<int64_t>(n) > t._options.readBufferSize) {
        t._paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        QByteArray piece = t._chunks ? t._chunks->take(std::string_view(data, n)) : QByteArray(data, static_cast<qsizetype>(n));
        if (t._options.bodyLimit && t._received + piece.size() > *t._options.bodyLimit) {
            t._exceeded = true;
            return CURL_WRITEFUNC_ERROR;
        }
        t._received += piece.size();
        t._buffer += piece;
    } catch (...) {
        t._failure = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

int Transfer::_onSocketChange(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<Transfer*>(self)->_watch(socket, what);
    return 0;
}

int Transfer::_onTimerChange(CURLM*, long timeoutMs, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    t._curlTimer.cancel();
    if (timeoutMs < 0) return 0;
    std::weak_ptr<Transfer> weak = t.weak_from_this();
    const auto fire = [weak] {
        if (auto transfer = weak.lock()) transfer->_act(CURL_SOCKET_TIMEOUT, 0);
    };
    if (timeoutMs == 0) {
        // "As soon as possible": the next turn of the event loop, whatever the clock says.
        QMetaObject::invokeMethod(t._context.get(), fire, Qt::QueuedConnection);
    } else {
        t._curlTimer = t._options.clock->callAfter(std::chrono::milliseconds(timeoutMs), fire);
    }
    return 0;
}

void Transfer::_watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        const auto found = _sockets.find(socket);
        if (found == _sockets.end()) return;
        for (auto* notifier : {&found->second.read, &found->second.write}) {
            if (!*notifier) continue;
            (*notifier)->setEnabled(false);
            _retired.push_back(std::move(*notifier));
        }
        _sockets.erase(found);
        return;
    }
    Watch& watch = _sockets[socket];
    std::weak_ptr<Transfer> weak = weak_from_this();
    const auto notifier = [&](QSocketNotifier::Type type, int events) {
        auto made = std::make_unique<QSocketNotifier>(socket, type);
        QObject::connect(made.get(), &QSocketNotifier::activated, made.get(), [weak, socket, events] {
            if (auto transfer = weak.lock()) transfer->_act(socket, events);
        });
        return made;
    };
    if (!watch.read) watch.read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (!watch.write) watch.write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    watch.read->setEnabled((what & CURL_POLL_IN) != 0);
    watch.write->setEnabled((what & CURL_POLL_OUT) != 0);
}

void Transfer::_act(curl_socket_t socket, int events) {
    if (!_attached) return;
    int running = 0;
    curl_multi_socket_action(_multi, socket, events, &running);
    _settle();
}

void Transfer::_settle() {
    int left = 0;
    while (_attached) {
        CURLMsg* message = curl_multi_info_read(_multi, &left);
        if (!message) break;
        if (message->msg == CURLMSG_DONE) _finish(message->data.result);
    }
    // The TLS session is up once curl has timed its handshake; the request has gone once curl
    // counted its bytes as sent, or at the latest once the answer starts.
    if (!_tlsUp) {
        curl_off_t handshake = 0;
        _tlsUp = curl_easy_getinfo(_easy, CURLINFO_APPCONNECT_TIME_T, &handshake) == CURLE_OK && handshake > 0;
    }
    if (_tlsUp && !_sentAt) {
        long requestSize = 0;
        curl_easy_getinfo(_easy, CURLINFO_REQUEST_SIZE, &requestSize);
        if (requestSize > 0 || _headStarted) _sentAt = _options.clock->monotonicNow();
    }
    _armPhaseTimer();
    _wakeSoon();
}

void Transfer::_finish(CURLcode result) {
    _finished = true;
    _detach();
    if (_failure || _exceeded) return;
    if (result != CURLE_OK) {
        _failure = std::make_exception_ptr(HttpError(_errorText[0] ? _errorText : curl_easy_strerror(result), _url));
    } else if (!_head.complete()) {
        _failure = std::make_exception_ptr(HttpError("The connection closed before the response head", _url));
    } else if (_chunks && !_chunks->ended()) {
        _failure = std::make_exception_ptr(HttpError("The response's chunked framing is malformed", _url));
    }
}

void Transfer::_detach() {
    if (!_attached) return;
    _attached = false;
    curl_multi_remove_handle(_multi, _easy);
    _curlTimer.cancel();
}

std::optional<std::pair<std::chrono::steady_clock::time_point, Transfer::Phase>> Transfer::_deadline() const {
    if (!_attached || _failure) return std::nullopt;
    std::optional<std::pair<std::chrono::steady_clock::time_point, Phase>> earliest;
    const auto consider = [&](std::chrono::steady_clock::time_point at, Phase phase) {
        if (!earliest || at < earliest->first) earliest = std::pair{at, phase};
    };
    if (!_tlsUp) consider(_start + _options.connectTimeout, Phase::connect);
    if (!_sentAt) consider(_start + _options.openTimeout, Phase::open);
    if (_sentAt && !_head.complete()) consider(*_sentAt + _options.headTimeout, Phase::head);
    if (_head.complete() && _waitingSince) consider(*_waitingSince + _options.chunkTimeout, Phase::chunk);
    return earliest;
}

void Transfer::_armPhaseTimer() {
    const auto deadline = _deadline();
    if (!deadline) {
        _phaseTimer.cancel();
        _phaseTimerAt.reset();
        return;
    }
    if (_phaseTimerAt == deadline->first) return;
    _phaseTimerAt = deadline->first;
    const auto left = std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(
                                                                  deadline->first - _options.clock->monotonicNow()));
    std::weak_ptr<Transfer> weak = weak_from_this();
    _phaseTimer = _options.clock->callAfter(left, [weak] {
        if (auto transfer = weak.lock()) transfer->_onPhaseTimer();
    });
}

void Transfer::_onPhaseTimer() {
    _phaseTimerAt.reset();
    const auto deadline = _deadline();
    if (!deadline) return;
    if (_options.clock->monotonicNow() < deadline->first) {
        _armPhaseTimer();
        return;
    }
    const auto fail = [&](std::chrono::milliseconds limit, const char* text) {
        _failure = std::make_exception_ptr(TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(limit), text));
    };
    switch (deadline->second) {
    case Phase::connect: fail(_options.connectTimeout, "The HTTPS connection was not established"); break;
    case Phase::open: fail(_options.openTimeout, "The HTTPS request was not sent"); break;
    case Phase::head: fail(_options.headTimeout, "The HTTPS response head did not arrive"); break;
    case Phase::chunk: fail(_options.chunkTimeout, "The HTTPS response body stalled"); break;
    }
    _detach();
    _wakeSoon();
}

void Transfer::_wakeSoon() {
    if (!_wake || _wakeQueued) return;
    _wakeQueued = true;
    std::weak_ptr<Transfer> weak = weak_from_this();
    QMetaObject::invokeMethod(
        _context.get(),
        [weak] {
            auto transfer = weak.lock();
            if (!transfer) return;
            transfer->_wakeQueued = false;
            if (auto wake = std::exchange(transfer->_wake, nullptr)) wake->setValue();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Transfer::_changed() {
    auto wake = std::make_shared<async::Completion<void>>();
    _wake = wake;
    co_await *wake;
}

QCoro::Task<> Transfer::awaitHead() {
    const auto self = shared_from_this();
    while (!_head.complete() && !_failure && !_finished && !_aborted) co_await _changed();
    if (_head.complete()) co_return;
    if (_failure) std::rethrow_exception(_failure);
    throw HttpError("The connection closed before the response head", _url);
}

QCoro::Task<std::optional<QByteArray>> Transfer::nextChunk() {
    const auto self = shared_from_this();
    while (true) {
        if (_aborted || _exceeded) co_return std::nullopt;
        if (!_buffer.isEmpty()) {
            const qsizetype size = static_cast<qsizetype>(std::min<int64_t>(_buffer.size(), _options.readBufferSize));
            QByteArray piece = _buffer.left(size);
            _buffer.remove(0, size);
            _waitingSince.reset();
            if (_buffer.isEmpty()) _resume();
            co_return piece;
        }
        if (_failure) std::rethrow_exception(_failure);
        if (_finished) co_return std::nullopt;
        if (!_waitingSince) {
            _waitingSince = _options.clock->monotonicNow();
            _armPhaseTimer();
        }
        co_await _changed();
    }
}

void Transfer::_resume() {
    if (!_paused || !_attached) return;
    _paused = false;
    curl_easy_pause(_easy, CURLPAUSE_CONT);
    _settle();
}

void Transfer::abort() {
    _aborted = true;
    _buffer.clear();
    _detach();
    _armPhaseTimer();
    _wakeSoon();
}

} // namespace zuvo::platform::http
