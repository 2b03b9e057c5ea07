#pragma once

// A test node that serves the runtime the wallet is built for, keeps System.Number and
// System.BlockHash as a runtime does, and checks the signature of every submission against the
// payload it rebuilds from its own chain.
#include "chain/nelk/zuvo_signing_context.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"
#include "support/debug_lines.h"
#include "support/metadata/metadata_builder.h"
#include "support/node/extrinsic_check.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zuvo::testing::signing {

/// The signer of the tests and its address; a second account to pay or to mismatch.
inline const std::string kPhrase = "feed message abandon panda culture alarm wheat casual quick cereal dragon into";
inline const std::string kAddress = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
inline const std::string kOtherPhrase = "wool cart thank breeze predict kick nothing round faith market near assume";
inline const std::string kOtherAddress = "5H678hKaU5YfM8LtzXNT5Pn5VbjsgT4x8LWkdkKK2Nc2Dtpk";

/// Stand-in runtime code stored under :code.
inline const std::vector<uint8_t> kCode{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x2a};

/// The node, the settings pinned to it, a client and the API root over that client.
class SigningNode : public ::testing::Test {
protected:
    void SetUp() override {
        _defaultRuntimeVersion = node.runtimeVersion;
        _defaultQueryInfo = node.queryInfo;
        reset();
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
        api = std::make_shared<generated::zuvo::Zuvo>(provider);
    }
    void TearDown() override { runTask(provider->close()); }

    /// A node whose runtime passes every check, with an empty log and no scripts.
    void reset() {
        node.clearScripts();
        node.runtimeVersion = _defaultRuntimeVersion;
        node.chainName = "ZUVO";
        node.queryInfo = _defaultQueryInfo;
        node.metadataHex = platform::hex::encode(metadata::zuvoRuntimeMetadata());
        settings = platform::settings::builtIn();
        settings.approvedGenesisHash = node.genesisHash();
        settings.approvedMetadataSha256 = metadata::zuvoRuntimeMetadataSha256();
        settings.approvedRuntimeCodeSha256 = platform::hex::encodeBare(platform::crypto::sha256(kCode));
        node.setStorage(chain::kRuntimeCodeKey, platform::hex::encode(kCode));
        node.setStorage(chain::kAiPredictionsStorageVersionKey, "0x0300");
        writeSystemBlockStorage(node);
        requireValidSignatures(node);
        node.clearLog();
    }

    /// Grows the chain to `best` blocks above genesis and finalizes block `finalized`.
    void growChain(uint32_t best, uint32_t finalized) {
        while (node.bestHead().number < best) node.setBestHead(node.addBlock());
        node.setFinalizedHead(node.blockAt(finalized)->hash);
        writeSystemBlockStorage(node);
    }

    /// The context a probe of this node proves.
    chain::ZuvoSigningContext provenContext() const {
        return {node.genesisHash(), 15, 1, metadata::zuvoRuntimeMetadataSha256(), settings.approvedRuntimeCodeSha256,
                3};
    }

    /// The methods the node received from the first `method` request with exactly `params` on.
    std::vector<std::string> methodsFrom(const std::string& method, const platform::json::List& params) const {
        std::vector<std::string> out;
        bool started = false;
        for (const auto& request : node.requests()) {
            started = started || (request.method == method && request.params == params);
            if (started) out.push_back(request.method);
        }
        return out;
    }

    TestNode node;
    platform::settings::Settings settings;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;

private:
    platform::json::Value _defaultRuntimeVersion;
    platform::json::Value _defaultQueryInfo;
};

} // namespace zuvo::testing::signing
