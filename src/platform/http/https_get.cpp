#include "platform/http/https_get.h"

#include "platform/errors/errors.h"
#include "platform/http/curl_transfer.h"

#include <QUrl>

namespace zuvo::platform::http {

namespace {

QUrl _checkedUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw errors::ArgumentError("An HTTPS URL without user information is required.");
    }
    return url;
}

} // namespace

HttpsGetStream::HttpsGetStream(std::shared_ptr<Transfer> transfer) : _transfer(std::move(transfer)) {}

HttpsGetStream::~HttpsGetStream() = default;

QCoro::Task<std::unique_ptr<HttpsGetStream>> HttpsGetStream::open(std::string url, std::string accept,
                                                                  HttpsGetOptions options) {
    const QUrl target = _checkedUrl(url);
    std::shared_ptr<Transfer> transfer =
        Transfer::start(target.toString(QUrl::FullyEncoded).toStdString(), url, accept, options);
    QCoro::Task<> heading = transfer->awaitHead();
    co_await std::move(heading);
    auto stream = std::unique_ptr<HttpsGetStream>(new HttpsGetStream(transfer));
    stream->_url = url;
    stream->_head.status = transfer->head().status();
    stream->_head.contentLength = transfer->head().contentLength();
    co_return stream;
}

QCoro::Task<std::optional<QByteArray>> HttpsGetStream::nextChunk() { return _transfer->nextChunk(); }

bool HttpsGetStream::exceededLimit() const noexcept { return _transfer->exceededLimit(); }

void HttpsGetStream::abort() { _transfer->abort(); }

} // namespace zuvo::platform::http
