/*
 * Sends each JSON-RPC request as its own HTTP POST and checks that the reply belongs to it.
 * request() builds the body, waits for the network reply while a progress handler enforces the
 * size limit, then parses the text and compares ids. The client may be destroyed during the wait,
 * so what is needed afterwards is copied into locals beforehand. Subscribing always fails, and
 * after close() new requests are refused.
 */
#include "platform/rpc/http_rpc_client.h"

#include "platform/errors/errors.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace zuvo::platform::rpc {

HttpRpcClient::HttpRpcClient(std::string uri, RpcClientOptions options)
    : _uri(std::move(uri)), _options(std::move(options)), _network(std::make_unique<QNetworkAccessManager>()) {}

HttpRpcClient::~HttpRpcClient() = default;

QCoro::Task<RpcReply> HttpRpcClient::request(std::string method, json::List params) {
    if (_closed) throw ClientClosedError();
    const uint64_t id = _nextId++;
    const std::string body = json::toCompact(
        json::Map{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    const std::string uri = _uri;

    QNetworkRequest request{QUrl(QString::fromStdString(uri))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (request.url().scheme() == "https") request.setSslConfiguration(verifiedSslConfiguration(_options));
    // The network manager owns the reply, so destroying the client deletes it too; the QPointer
    // then turns null, which the check after the wait relies on.
    QPointer<QNetworkReply> reply = _network->post(request, QByteArray::fromStdString(body));
    // A body over the message limit is not read to its end.
    const int64_t limit = _options.maxMessageSize;
    // The handler and this coroutine hold the same flag. After abort() the reply itself reports
    // only a cancelled operation, so the flag is what identifies an oversized body.
    auto tooLarge = std::make_shared<bool>(false);
    const auto watch = [reply, limit, tooLarge](qint64 received, qint64 total) {
        // `total` is -1 while the length is unknown, so `received` must be tested as well; a
        // declared length over the limit stops the transfer early.
        if (reply && (received > limit || total > limit)) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), watch);
    co_await qCoro(reply.data()).waitForFinished();
    // Only the reply is touched from here on.
    if (!reply) throw ClientClosedError();
    if (*tooLarge) {
        reply->deleteLater();
        throw ReplyTooLargeError(method, limit);
    }
    const QByteArray data = reply->readAll();
    const auto networkError = reply->error();
    const std::string errorText = reply->errorString().toStdString();
    reply->deleteLater();

    json::Value message;
    // The body is judged before the network error, because an HTTP error status may still carry a
    // JSON-RPC reply. One with the right id is returned; the network error is reported when the
    // text is not JSON or the id does not match.
    try {
        message = json::parse(std::string_view(data.constData(), static_cast<size_t>(data.size())));
    } catch (const errors::Error&) {
        if (networkError != QNetworkReply::NoError) throw errors::HttpError(errorText, uri);
        throw errors::HttpError("The node's reply is not JSON", uri);
    }
    if (!message.isMap()) throw errors::HttpError("The node's reply is not a JSON-RPC object", uri);
    const auto* replyId = message.asMap().find("id");
    if (!replyId || !replyId->isInt() || replyId->asInt() != static_cast<int64_t>(id)) {
        if (networkError != QNetworkReply::NoError) throw errors::HttpError(errorText, uri);
        throw errors::HttpError("The node's reply does not answer the request", uri);
    }
    co_return RpcReply::fromMessage(std::move(message.asMap()));
}

QCoro::Task<SubscriptionReply> HttpRpcClient::subscribe(std::string, json::List, std::string, std::string) {
    throw errors::StateError("Subscriptions need a WebSocket connection to the node.");
    // Never reached, but co_return makes this a coroutine, so the exception surfaces when the task
    // is awaited and not at the call.
    co_return SubscriptionReply{};
}

QCoro::Task<> HttpRpcClient::close() {
    _closed = true;
    co_return;
}

} // namespace zuvo::platform::rpc
