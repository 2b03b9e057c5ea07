#pragma once

#include "platform/async/clock.h"
#include "platform/async/completion.h"
#include "platform/http/chunked_decoder.h"
#include "platform/http/https_get.h"
#include "platform/http/response_head_reader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::platform::http {

/// One libcurl transfer (one easy handle on a multi handle of its own) run on the UI thread's
/// event loop: curl's sockets are watched with socket notifiers, its timer runs on the wallet's
/// clock, and the phase limits of HttpsGetOptions are kept here, on the same clock. Nothing that
/// waits on the transfer is resumed from inside a curl call or a notifier: wake-ups go through
/// the event loop, so a waiter may end the transfer at once.
class HttpsGetStream::Transfer : public std::enable_shared_from_this<Transfer> {
public:
    /// Starts the GET of `target` (the URL as curl is to read it); `url` is the one errors carry.
    static std::shared_ptr<Transfer> start(const std::string& target, std::string url, const std::string& accept,
                                           const HttpsGetOptions& options);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    /// Waits for the final response head; the transfer's failure if it ends first.
    QCoro::Task<> awaitHead();
    const ResponseHeadReader& head() const noexcept { return _head; }

    QCoro::Task<std::optional<QByteArray>> nextChunk();
    bool exceededLimit() const noexcept { return _exceeded; }
    void abort();

    Transfer(std::string url, const HttpsGetOptions& options);

private:
    enum class Phase { connect, open, head, chunk };
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static size_t _onHeader(char* data, size_t size, size_t count, void* self);
    static size_t _onWrite(char* data, size_t size, size_t count, void* self);
    static int _onSocketChange(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int _onTimerChange(CURLM* multi, long timeoutMs, void* self);

    void _configure(const std::string& target, const std::string& accept);
    void _watch(curl_socket_t socket, int what);
    void _act(curl_socket_t socket, int events);
    /// After curl ran: completion, phases, the phase timer, a wake-up for the waiter.
    void _settle();
    void _finish(CURLcode result);
    /// Takes the easy handle off the multi handle, which closes the connection.
    void _detach();
    std::optional<std::pair<std::chrono::steady_clock::time_point, Phase>> _deadline() const;
    void _armPhaseTimer();
    void _onPhaseTimer();
    void _wakeSoon();
    /// Resumes when anything may have changed.
    QCoro::Task<> _changed();
    /// Lets curl deliver again once the buffer has been taken.
    void _resume();

    std::string _url;
    HttpsGetOptions _options;
    CURLM* _multi = nullptr;
    CURL* _easy = nullptr;
    curl_slist* _requestHeaders = nullptr;
    char _errorText[CURL_ERROR_SIZE] = {};
    bool _attached = false;

    std::map<curl_socket_t, Watch> _sockets;
    /// Notifiers of sockets curl gave up, kept (disabled) until the transfer ends: one of them
    /// may be the notifier whose signal is running.
    std::vector<std::unique_ptr<QSocketNotifier>> _retired;
    /// The receiver of queued calls, so that none runs after the transfer is gone.
    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    async::TimerHandle _curlTimer;

    std::chrono::steady_clock::time_point _start;
    bool _tlsUp = false;
    std::optional<std::chrono::steady_clock::time_point> _sentAt;
    /// Since when a reader has been waiting for body bytes.
    std::optional<std::chrono::steady_clock::time_point> _waitingSince;
    async::TimerHandle _phaseTimer;
    std::optional<std::chrono::steady_clock::time_point> _phaseTimerAt;

    ResponseHeadReader _head;
    bool _headStarted = false;
    std::optional<ChunkedDecoder> _chunks;
    QByteArray _buffer;
    bool _paused = false;
    int64_t _received = 0;
    bool _exceeded = false;
    bool _finished = false;
    bool _aborted = false;
    std::exception_ptr _failure;

    std::shared_ptr<async::Completion<void>> _wake;
    bool _wakeQueued = false;
};

} // namespace zuvo::platform::http
