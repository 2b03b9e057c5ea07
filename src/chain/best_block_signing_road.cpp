/*
 * Signs a call against the node's best block and submits it. The runtime check comes first, then
 * the anchor is read, the payload is built from it and signed, and the extrinsic goes out. Steps
 * can also be called one by one, with the anchor carrying the chain state from the reads to the
 * payload, since the object itself stores none of it.
 */
#include "chain/best_block_signing_road.h"

#include "chain/zuvo_nelk_compatibility.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

namespace zuvo::chain {

namespace hex = platform::hex;
using platform::errors::GeneralError;
using platform::errors::StateError;

BestBlockSigningRoad::BestBlockSigningRoad(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api,
                                           const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _api(std::move(api)), _settings(settings) {}

QCoro::Task<> BestBlockSigningRoad::verifyRuntime() const {
    // The temporary guard lives until the end of this full expression, so it outlasts the awaited
    // check.
    co_await ZuvoNelkRuntimeGuard(_provider, _settings).verify();
}

QCoro::Task<BestBlockAnchor> BestBlockSigningRoad::readAnchor(std::string signerAddress,
                                                              std::optional<BigInt> explicitNonce) const {
    // The coroutine keeps its own share of the client, so the reads after a suspension do not go
    // through this object.
    const auto api = _api;
    BestBlockAnchor anchor;

    // The runtime version at the best block.
    const auto version = co_await api->rpc.state.getRuntimeVersion();
    anchor.specVersion = version.specVersion;
    anchor.transactionVersion = version.transactionVersion;

    // The parent of the best block is the era's reference block. The genesis block has none:
    // anchoring there would mean block -1.
    const uint32_t best = co_await api->query.system.number();
    if (best == 0) {
        throw StateError("The node's best block is the genesis block, so there is no parent block to anchor "
                         "the transaction at.");
    }
    // With best block 100 the reference block is 99, and the hash read next is that of block 99.
    anchor.referenceBlock = best - 1;

    // Its hash and the genesis hash, both as the best block's state keeps them.
    const auto blockHash = co_await api->query.system.blockHash(anchor.referenceBlock);
    anchor.blockHash = hex::encode(blockHash.bytes);
    const auto genesisHash = co_await api->query.system.blockHash(0);
    anchor.genesisHash = hex::encode(genesisHash.bytes);

    // The nonce: given, or the node's next index for the signer.
    // (An if, not a conditional expression: g++ 12 mishandles co_await inside one.)
    if (explicitNonce) {
        // A given nonce is used unchecked and saves the request to the node.
        anchor.nonce = *explicitNonce;
    } else {
        const uint64_t next = co_await api->rpc.system.accountNextIndex(signerAddress);
        anchor.nonce = next;
    }
    co_return anchor;
}

platform::tx::TransactionPayload BestBlockSigningRoad::payload(const BestBlockAnchor& anchor,
                                                               std::vector<uint8_t> callBytes) const {
    platform::tx::TransactionFields fields;
    fields.call = std::move(callBytes);
    fields.specVersion = anchor.specVersion;
    fields.transactionVersion = anchor.transactionVersion;
    fields.genesisHash = anchor.genesisHash;
    fields.blockHash = anchor.blockHash;
    // Number and hash must name the same block: the era is encoded from the number, while the
    // signature covers the hash. A node works out the era's first block itself and rejects the
    // signature if the hashes differ.
    fields.blockNumber = anchor.referenceBlock;
    fields.eraPeriod = kEraPeriod;
    fields.nonce = anchor.nonce;
    fields.tip = 0;
    return platform::tx::TransactionPayload(std::move(fields), _api->registry.getSignedExtensionTypes(),
                                            _api->registry.getSignedExtensionExtra());
}

QCoro::Task<std::string> BestBlockSigningRoad::submit(std::vector<uint8_t> extrinsic) const {
    const auto provider = _provider;
    platform::json::List params{hex::encode(extrinsic)};
    const auto reply = co_await provider->request("author_submitExtrinsic", std::move(params));
    // The error is looked at before the result, so the node's own text reaches the caller instead
    // of the complaint about an invalid response.
    if (reply.hasError()) throw GeneralError(reply.error->text());
    if (!reply.result.isString()) throw StateError("author_submitExtrinsic returned an invalid response.");
    // Decoding and encoding again brings the hash to one spelling, "0xAB" to "0xab", and makes
    // text that is not hex fail. Such a failure comes after the node has answered, so it does not
    // prove that the extrinsic was refused.
    co_return hex::encode(hex::decode(reply.result.asString()));
}

QCoro::Task<std::string> BestBlockSigningRoad::signAndSubmit(const platform::keys::AccountKeyPair& keyPair,
                                                             std::string signerAddress, std::vector<uint8_t> callBytes,
                                                             std::optional<BigInt> explicitNonce) const {
    // An incompatible runtime throws here, before the anchor is read or anything is signed.
    co_await verifyRuntime();
    const BestBlockAnchor anchor = co_await readAnchor(std::move(signerAddress), std::move(explicitNonce));
    // This runs after two suspensions and uses both the key pair reference and this object, so
    // both must still be alive then.
    const auto extrinsic = payload(anchor, std::move(callBytes)).sign(keyPair);
    co_return co_await submit(extrinsic);
}

} // namespace zuvo::chain
