/*
 * Builds and opens self-contained boxes that carry their own nonce in front, so opening needs just
 * the key.
 */
#include "platform/store/sealed_box.h"

#include "platform/errors/errors.h"

namespace zuvo::platform::store {

crypto::Bytes sealWithKey(crypto::ByteView key, crypto::ByteView plain) {
    crypto::Bytes out = crypto::randomBytes(crypto::kGcmNonceLength);
    // At this point out holds the nonce alone; the body must be appended after encrypting.
    const crypto::Bytes body = crypto::aes256GcmEncrypt(key, out, plain);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<crypto::Bytes> openWithKey(crypto::ByteView key, crypto::ByteView sealed) {
    // Below 12 + 16 = 28 bytes the spans below could overrun; exactly 28 is a sealed empty text.
    if (sealed.size() < crypto::kGcmNonceLength + crypto::kGcmTagLength) return std::nullopt;
    try {
        return crypto::aes256GcmDecrypt(key, sealed.first(crypto::kGcmNonceLength),
                                        sealed.subspan(crypto::kGcmNonceLength));
    } catch (const errors::Error&) {
        return std::nullopt;
    }
}

} // namespace zuvo::platform::store
