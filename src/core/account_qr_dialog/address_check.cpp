/*
 * Accepts an address only if it is present, not blank, free of inner white space and decodable as
 * SS58, and returns it trimmed.
 */
#include "core/account_qr_dialog/address_check.h"

#include "platform/keys/ss58.h"

#include <QString>

#include <exception>

namespace zuvo::core {

std::optional<std::string> validatedPublicAccountAddress(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = QString::fromStdString(*text).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.isSpace()) return std::nullopt;
    }
    const std::string candidate = trimmed.toStdString();
    try {
        // The decoded value is dropped; only whether decoding throws counts.
        platform::keys::ss58::decode(candidate);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace zuvo::core
