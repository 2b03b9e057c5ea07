#include "platform/http/https_get.h"

#include "platform/async/completion.h"
#include "platform/errors/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace zuvo::platform::http {

using errors::ArgumentError;
using errors::HttpError;
using errors::TimeoutError;

/// The reply, what it has signalled so far, and the one coroutine waiting for its next signal.
struct HttpsGetStream::State {
    std::unique_ptr<QNetworkAccessManager> network;
    QPointer<QNetworkReply> reply;
    async::Clock* clock = nullptr;
    bool encrypted = false;
    bool sent = false;
    bool headArrived = false;
    bool finished = false;
    bool aborted = false;

    struct Wake {
        async::Completion<void> done;
        bool timedOut = false;
    };
    std::shared_ptr<Wake> wake;

    void notify() {
        if (auto w = std::exchange(wake, nullptr)) w->done.setValue();
    }

    /// Closes the connection. The reply and its manager go through deferred deletion: this may
    /// run inside one of the reply's own signals.
    void close() {
        aborted = true;
        if (reply) {
            reply->disconnect(reply);
            if (!reply->isFinished()) reply->abort();
            reply->deleteLater();
        }
        if (network) {
            // Without this the manager keeps the finished request's connection for reuse.
            network->clearConnectionCache();
            network.release()->deleteLater();
        }
        notify();
    }

    ~State() { close(); }
};

namespace {

using State = HttpsGetStream::State;
using Deadline = std::chrono::steady_clock::time_point;

/// Waits for the reply's next signal; false when `deadline` passes first.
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

/// Waits until `reached` holds or the reply finished; past `deadline`, a TimeoutError.
QCoro::Task<> _awaitPhase(std::shared_ptr<State> state, std::function<bool()> reached, Deadline deadline,
                          std::chrono::milliseconds limit, const char* message) {
    while (!reached() && !state->finished && !state->aborted) {
        const bool signalled = co_await _nextSignal(state, deadline);
        if (!signalled && !reached() && !state->finished) {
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
    state->network = std::make_unique<QNetworkAccessManager>();
    state->network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(0);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", QByteArray::fromStdString(accept));
    // Set by hand, so that Qt neither asks for gzip nor decompresses behind the caller's back.
    request.setRawHeader("Accept-Encoding", "identity");
    QSslConfiguration tls = options.trust.value_or(QSslConfiguration::defaultConfiguration());
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    const auto start = options.clock->monotonicNow();
    QNetworkReply* reply = state->network->get(request);
    state->reply = reply;
    reply->setReadBufferSize(std::max<int64_t>(1, options.readBufferSize));
    std::weak_ptr<State> weak = state;
    const auto onSignal = [weak](std::function<void(State&)> mark) {
        return [weak, mark = std::move(mark)] {
            if (auto s = weak.lock()) {
                mark(*s);
                s->notify();
            }
        };
    };
    QObject::connect(reply, &QNetworkReply::encrypted, reply, onSignal([](State& s) { s.encrypted = true; }));
    QObject::connect(reply, &QNetworkReply::requestSent, reply, onSignal([](State& s) { s.sent = true; }));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, onSignal([](State& s) {
        s.headArrived = s.headArrived || s.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, onSignal([](State&) {}));
    QObject::connect(reply, &QNetworkReply::finished, reply, onSignal([](State& s) { s.finished = true; }));

    // Named tasks: g++ 12 mishandles lambdas inside a co_await expression.
    QCoro::Task<> connecting = _awaitPhase(state, [s = state.get()] { return s->encrypted; },
                                           start + options.connectTimeout, options.connectTimeout,
                                           "The HTTPS connection was not established");
    co_await std::move(connecting);
    QCoro::Task<> sending = _awaitPhase(state, [s = state.get()] { return s->sent; }, start + options.openTimeout,
                                        options.openTimeout, "The HTTPS request was not sent");
    co_await std::move(sending);
    QCoro::Task<> heading = _awaitPhase(state, [s = state.get()] { return s->headArrived; },
                                        options.clock->monotonicNow() + options.headTimeout, options.headTimeout,
                                        "The HTTPS response head did not arrive");
    co_await std::move(heading);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw HttpError(reply->errorString().toStdString(), url);

    auto stream = std::unique_ptr<HttpsGetStream>(new HttpsGetStream(state));
    stream->_url = url;
    stream->_chunkTimeout = options.chunkTimeout;
    stream->_head.status = status.toInt();
    if (reply->hasRawHeader("Content-Length")) {
        bool ok = false;
        const qlonglong length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (!ok || length < 0) throw HttpError("The response's Content-Length is malformed", url);
        stream->_head.contentLength = length;
    }
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        throw HttpError("The response is content-encoded (" + encoding.toStdString() +
                            "); only the bytes as sent are accepted",
                        url);
    }
    co_return stream;
}

QCoro::Task<std::optional<QByteArray>> HttpsGetStream::nextChunk() {
    const auto state = _state;
    const std::string url = _url;
    const auto limit = _chunkTimeout;
    const Deadline deadline = state->clock->monotonicNow() + limit;
    while (!state->aborted && state->reply) {
        QNetworkReply* reply = state->reply;
        if (reply->bytesAvailable() > 0) {
            co_return reply->read(std::min<qint64>(reply->bytesAvailable(), std::max<qint64>(1, reply->readBufferSize())));
        }
        if (state->finished) {
            if (reply->error() != QNetworkReply::NoError) throw HttpError(reply->errorString().toStdString(), url);
            co_return std::nullopt;
        }
        const bool signalled = co_await _nextSignal(state, deadline);
        if (!signalled) {
            throw TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(limit),
                               "The HTTPS response body stalled");
        }
    }
    co_return std::nullopt;
}

void HttpsGetStream::abort() { _state->close(); }

} // namespace zuvo::platform::http
