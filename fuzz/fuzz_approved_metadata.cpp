// The decoding half of approved NFT metadata: any bytes are either strict UTF-8 holding one JSON
// value, or are refused with a FormatError; the strict check agrees with Qt's UTF-8 decoder.
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/json/utf8.h"

#include <QStringDecoder>

#include <cstdlib>
#include <span>

using namespace zuvo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (json::isStrictUtf8(bytes) == decoder.hasError()) std::abort();
    try {
        const json::Value value = json::parse(json::strictUtf8(std::span(data, size)));
        (void)json::toCompact(value);
    } catch (const errors::FormatError&) {
    }
    return 0;
}
