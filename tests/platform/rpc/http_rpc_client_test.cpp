/*
 * Runs the HTTP client against a small server in the same process and checks request ids, error
 * replies, the size limit and redirects. The stub collects the bytes of each socket until a whole
 * request has arrived, records its JSON body and sends back what the test's callback returns, then
 * closes the connection. It works through Qt signals, so it answers only while an event loop runs
 * in its thread. Most callbacks build the reply around the id of the request, because the client
 * refuses a reply with any other id.
 */
#include "platform/rpc/http_rpc_client.h"

#include "platform/errors/errors.h"
#include "support/test_support.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using namespace zuvo::platform;
using zuvo::testing::runTask;

/// A one-file HTTP/1.1 responder on loopback: each POST body goes to `respond`, which gives the
/// status line's code, extra header lines and the body.
class HttpStub {
public:
    struct Response {
        int status = 200;
        std::string headers;
        std::string body;
    };

    explicit HttpStub(std::function<Response(const json::Value& request)> respond) : _respond(std::move(respond)) {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. url() asks the
        // server for the chosen port and is therefore meaningful only after this call.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (auto* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
                // The sockets belong to the server and would otherwise live as long as it does.
                // deleteLater puts the deletion off until control is back in the event loop, so a
                // socket is not destroyed inside its own signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(_server.serverPort()) + "/"; }
    const std::vector<json::Value>& received() const { return _received; }

private:
    void _read(QTcpSocket* socket) {
        // TCP may deliver a request in pieces, so the bytes are kept for each socket and every
        // call starts again from all that has arrived.
        auto& buffer = _buffers[socket];
        buffer += socket->readAll().toStdString();
        const auto headerEnd = buffer.find("\r\n\r\n");
        if (headerEnd == std::string::npos) return;
        const auto lengthAt = buffer.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". The substring runs on to the end of the buffer,
        // but stoul stops at the first character that is not a digit. Without the header the body
        // counts as empty.
        const size_t length = lengthAt == std::string::npos ? 0 : std::stoul(buffer.substr(lengthAt + 16));
        // The 4 is the blank line that ends the headers. With headerEnd at 100 and a length of 50,
        // parsing waits until 154 bytes are there.
        if (buffer.size() < headerEnd + 4 + length) return;
        const auto request = json::parse(buffer.substr(headerEnd + 4, length));
        // This ends the life of the string that buffer refers to, so the request has to be parsed
        // out before it.
        _buffers.erase(socket);
        _received.push_back(request);
        const Response r = _respond(request);
        // The extra headers are joined on as they are, so each line in them must bring its own
        // line ending.
        const std::string text = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: application/json\r\n" +
                                 r.headers + "Content-Length: " + std::to_string(r.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + r.body;
        socket->write(text.data(), static_cast<qint64>(text.size()));
        // Qt closes the socket only after the pending bytes are written, so the reply is not cut
        // off.
        socket->disconnectFromHost();
    }

    std::function<Response(const json::Value&)> _respond;
    QTcpServer _server;
    std::map<QTcpSocket*, std::string> _buffers;
    std::vector<json::Value> _received;
};

std::string replyTo(const json::Value& request, const std::string& member) {
    return R"({"jsonrpc":"2.0","id":)" + json::toCompact(*request.find("id")) + "," + member + "}";
}

TEST(HttpRpcClient, OnePostPerRequestWithResultsAndErrorsApart) {
    HttpStub stub([](const json::Value& request) {
        if (request.find("method")->asString() == "system_chain") return HttpStub::Response{200, "", replyTo(request, R"("result":"ZUVO")")};
        // The error comes with status 500, yet the client must hand over the JSON-RPC error from
        // the body and not fail on the status.
        return HttpStub::Response{500, "", replyTo(request, R"("error":{"code":-32601,"message":"Method not found"})")};
    });
    rpc::HttpRpcClient client(stub.url());
    EXPECT_EQ(runTask(client.request("system_chain")).result, json::Value("ZUVO"));
    const auto failed = runTask(client.request("nope", {1}));
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(failed.error->message, "Method not found");
    ASSERT_EQ(stub.received().size(), 2u);
    // A client numbers its requests from 0 upwards, which the id test below relies on.
    EXPECT_EQ(*stub.received()[0].find("id"), json::Value(0));
    EXPECT_EQ(*stub.received()[1].find("id"), json::Value(1));
    EXPECT_EQ(*stub.received()[1].find("params"), json::Value(json::List{1}));
    EXPECT_EQ(*stub.received()[1].find("jsonrpc"), json::Value("2.0"));
}

TEST(HttpRpcClient, AReplyIsTakenOnlyWhenItCarriesTheRequestsOwnId) {
    // The first request has id 0; each row answers it with another id, or none.
    const std::string answers[] = {
        R"({"jsonrpc":"2.0","id":1,"result":"ZUVO"})",
        R"({"jsonrpc":"2.0","id":-1,"result":"ZUVO"})",
        R"({"jsonrpc":"2.0","id":"0","result":"ZUVO"})",
        R"({"jsonrpc":"2.0","id":null,"result":"ZUVO"})",
        R"({"jsonrpc":"2.0","result":"ZUVO"})",
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer);
        // Each row gets a new stub and a new client, so the request in question has id 0 again.
        HttpStub stub([&](const json::Value&) { return HttpStub::Response{200, "", answer}; });
        rpc::HttpRpcClient client(stub.url());
        try {
            runTask(client.request("system_chain"));
            ADD_FAILURE() << "a reply to another request was taken";
        } catch (const errors::HttpError& e) {
            EXPECT_THAT(e.text(), ::testing::HasSubstr("does not answer the request"));
        }
    }
    // The counterpart to the rows above: the same reply with the number 0 as its id is accepted,
    // so the refusals come from the id alone.
    HttpStub own([](const json::Value&) { return HttpStub::Response{200, "", R"({"jsonrpc":"2.0","id":0,"result":"ZUVO"})"}; });
    rpc::HttpRpcClient client(own.url());
    EXPECT_EQ(runTask(client.request("system_chain")).result, json::Value("ZUVO"));
}

TEST(HttpRpcClient, ABodyOverTheMessageLimitFailsTheRequest) {
    HttpStub stub([](const json::Value& request) {
        // The result alone has more than 8192 characters, about twice the limit set below.
        return HttpStub::Response{200, "", replyTo(request, R"("result":"0x)" + std::string(8192, 'a') + R"(")")};
    });
    rpc::RpcClientOptions options;
    options.maxMessageSize = 4096;
    rpc::HttpRpcClient client(stub.url(), options);
    try {
        runTask(client.request("state_getMetadata", {"0x00"}));
        FAIL() << "an oversized body must fail its request";
    } catch (const rpc::ReplyTooLargeError& e) {
        EXPECT_THAT(e.text(), ::testing::HasSubstr("state_getMetadata is larger than the message limit of 4096 bytes"));
    }
    // The client did not ask again after the oversized reply.
    EXPECT_EQ(stub.received().size(), 1u);
}

TEST(HttpRpcClient, FollowsNoRedirectAndCarriesNoSubscriptions) {
    // The target is a different address from the stub's, so the URL in the error tells whether the
    // client stayed with the first answer.
    HttpStub stub([](const json::Value&) { return HttpStub::Response{302, "Location: http://127.0.0.1:1/\r\n", ""}; });
    rpc::HttpRpcClient client(stub.url());
    try {
        runTask(client.request("system_chain"));
        FAIL() << "a redirect must not be followed";
    } catch (const errors::HttpError& e) {
        EXPECT_EQ(e.url(), stub.url());
    }
    EXPECT_THROW(runTask(client.submitAndWatchExtrinsic("0x00")), errors::StateError);
}

} // namespace
