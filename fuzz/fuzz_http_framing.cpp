// The response framing read on top of the HTTP transfer: any bytes either read as a response head
// and a chunked body or are refused with an HttpError; a head read complete is consistent; and a
// chunked body gives the same data, the same end and the same refusals whatever pieces it
// arrives in.
//
// Input: the first byte picks the piece size of the second chunked read (1 to 16 bytes); the
// rest is read both as head lines and as a chunked body.
#include "platform/errors/errors.h"
#include "platform/http/chunked_decoder.h"
#include "platform/http/response_head_reader.h"

#include <cstdlib>
#include <optional>
#include <string_view>

using namespace zuvo::platform;

namespace {

constexpr const char* kUrl = "https://gateway.invalid/ipfs/x";

void readHead(std::string_view bytes) {
    http::ResponseHeadReader head(kUrl);
    try {
        while (!bytes.empty() && !head.complete()) {
            const size_t lineBreak = bytes.find('\n');
            const size_t n = lineBreak == std::string_view::npos ? bytes.size() : lineBreak + 1;
            head.take(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    } catch (const errors::HttpError&) {
        return;
    }
    if (!head.complete()) return;
    if (head.status() < 200 || head.status() > 999) std::abort();
    if (head.contentLength() && (*head.contentLength() < 0 || head.chunked())) std::abort();
}

struct Decoded {
    std::optional<QByteArray> data;  // none: refused
    bool ended = false;
};

Decoded decodeInPieces(std::string_view bytes, size_t piece) {
    http::ChunkedDecoder decoder(kUrl);
    QByteArray data;
    try {
        while (!bytes.empty()) {
            const size_t n = std::min(piece, bytes.size());
            data += decoder.take(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    } catch (const errors::HttpError&) {
        return {};
    }
    return {data, decoder.ended()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;
    const size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    readHead(bytes);
    const Decoded whole = decodeInPieces(bytes, bytes.size() + 1);
    const Decoded pieces = decodeInPieces(bytes, piece);
    if (whole.data.has_value() != pieces.data.has_value()) std::abort();
    if (whole.data && (*whole.data != *pieces.data || whole.ended != pieces.ended)) std::abort();
    if (whole.data && static_cast<size_t>(whole.data->size()) > bytes.size()) std::abort();
    return 0;
}
