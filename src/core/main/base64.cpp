/*
 * Wraps Qt's base64 conversion for the project's byte types, turning a failed decode into an
 * exception.
 */
#include "core/main/base64.h"

#include "platform/errors/errors.h"

#include <QByteArray>

namespace zuvo::core {

std::string base64Encode(platform::crypto::ByteView bytes) {
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return raw.toBase64().toStdString();
}

// Without the abort flag Qt would skip invalid characters and return the remaining bytes as if the
// text were sound, so damaged records would go unnoticed.
platform::crypto::Bytes base64Decode(std::string_view text) {
    auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                 QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        throw platform::errors::FormatError("Invalid base64 text");
    }
    return platform::crypto::Bytes(result.decoded.begin(), result.decoded.end());
}

} // namespace zuvo::core
