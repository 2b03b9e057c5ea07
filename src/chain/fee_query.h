#pragma once

#include "platform/json/json.h"
#include "platform/keys/account_key_pair.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What every fee query of the wallet shares. The node prices an extrinsic from its length,
/// its call and its extensions, never from its signature; so the wallet never hands it a valid
/// signed extrinsic to price (the node could submit that without the user's consent) but the
/// same extrinsic with a placeholder signature of the same length.
namespace zuvo::chain {

using BigInt = platform::json::BigInt;

/// 64 zero bytes: the same length as an sr25519 signature, and never a valid one (an sr25519
/// signature always has the top bit of its last byte set).
platform::keys::Signature placeholderSignature();

/// A copy of a length-prefixed signed version-4 extrinsic (Id address, sr25519 signature) with
/// the signature replaced by the placeholder; none when the bytes do not have that layout.
std::optional<std::vector<uint8_t>> withPlaceholderSignature(std::span<const uint8_t> signedExtrinsic);

/// The text form of a JSON value as the fee lines show it: text as it is, integers in decimal, a
/// real number always with a fraction ("1000.0"), anything else as compact JSON.
std::string jsonTextForm(const platform::json::Value& value);

/// An RPC integer (a JSON number or text) read in its text form at any size: hex after "0x",
/// decimal otherwise; absent, empty or any other character is the StateError "Invalid RPC integer.".
BigInt rpcInteger(const platform::json::Value* value);

/// The text form of the "partialFee" of a "payment_queryInfo" result; none when the result is
/// not an object or has no "partialFee".
std::optional<std::string> partialFeeText(const platform::json::Value& result);

/// A fee text read as hex after a leading "0x" and as decimal otherwise; none when it does not
/// parse. A negative fee is a StateError: it is no price the wallet could show or compare.
std::optional<BigInt> parseFee(std::string_view text);

/// parseFee of partialFeeText: none when either gives none.
std::optional<BigInt> partialFeeOf(const platform::json::Value& result);

} // namespace zuvo::chain
