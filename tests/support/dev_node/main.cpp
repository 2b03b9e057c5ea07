// The wallet's test node as a program: the runtime the wallet is built for at the test-node endpoint,
// with the test account funded, an eligible reward page, another account's NFT listed for sale with
// approved metadata on a loopback gateway, and blocks for watched submissions. A wallet built with ZUVO_TEST_NODE_SETTINGS connects to it. Every
// submission is printed on standard output as one line: method, extrinsic hex, verdict.
#include "support/dev_node/funded_chain.h"
#include "support/dev_node/gateway_key.h"
#include "support/dev_node/staking_chain.h"
#include "support/dev_node/watched_blocks.h"
#include "generated/zuvo/pallets/nfts/queries.h"
#include "platform/keys/ss58.h"
#include "platform/settings/settings.h"
#include "platform/settings/test_node_identity.h"
#include "support/chain_state/chain_state.h"
#include "support/gateway/test_gateway.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const auto port = static_cast<uint16_t>(QUrl(zuvo::platform::settings::test_node::kEndpoint).port());
        zuvo::testing::TestNode node(zuvo::testing::TestNode::Transport::ws, port);
        zuvo::testing::serveWalletRuntime(node);
        const zuvo::testing::BigInt funds = zuvo::testing::oneZuvo() * 3 / 2;
        zuvo::testing::setFreeBalance(node, zuvo::testing::testAccountAddress(), funds);
        // One line per submission, so that a hand run's extrinsics can be decoded elsewhere.
        node.setSubmissionLog([](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        std::printf("ZUVO test node at %s\n", node.url().c_str());
        std::printf("funded test account %s holds %s base units\n", zuvo::testing::testAccountAddress().c_str(),
                    funds.str().c_str());
        std::printf("recipient test account %s\n", zuvo::testing::testRecipientAddress().c_str());
        const auto validators = zuvo::testing::testValidatorAddresses(3);
        zuvo::testing::setValidators(node, validators);
        for (const auto& validator : validators) std::printf("session validator %s\n", validator.c_str());

        // Reviewed operations: a reward page to claim and an NFT to buy, both at the finalized
        // head, with its metadata on the gateway the test-node build trusts.
        namespace ss58 = zuvo::platform::keys::ss58;
        using Nfts = zuvo::generated::pallets::nfts::Queries;
        zuvo::testing::RewardPageEntries page;
        page.validator = ss58::decode(validators.front()).publicKey;
        page.plantInto(node.finalizedState());
        std::printf("eligible reward page: era %u, validator %s, page %u\n", page.era, validators.front().c_str(),
                    page.page);
        const auto approved = zuvo::platform::settings::builtIn().approvedNftMetadata;
        const std::string cid = approved.begin()->first;
        zuvo::testing::NftEntries nft{1, 7, ss58::decode(zuvo::testing::testRecipientAddress()).publicKey,
                                      "ipfs://" + cid};
        nft.plantInto(node.finalizedState());
        nft.plantInto(node.bestState());
        const Nfts::ItemPrice price{zuvo::generated::engine::U128(zuvo::testing::oneZuvo() / 10), std::nullopt};
        zuvo::testing::StatePlanter(node.finalizedState()).put(Nfts::kItemPriceOf, 1u, 7u, price);
        zuvo::testing::StatePlanter(node.bestState()).put(Nfts::kItemPriceOf, 1u, 7u, price);
        std::printf("NFT collection 1 item 7 (%s), owned by the recipient test account, listed at 0.1 ZUVK\n",
                    cid.c_str());
        // The collection itself, with metadata of its own: what a read with a blank item shows.
        const std::string collectionCid = std::next(approved.begin())->first;
        zuvo::testing::NftEntries collection{1, std::nullopt, ss58::decode(zuvo::testing::testRecipientAddress()).publicKey,
                                             "ipfs://" + collectionCid};
        collection.plantInto(node.finalizedState());
        collection.plantInto(node.bestState());
        std::printf("NFT collection 1 (%s), owned by the recipient test account\n", collectionCid.c_str());
        auto blocks = zuvo::testing::makeBlocksForWatches(node);

        namespace test_node = zuvo::platform::settings::test_node;
        const auto gatewayPort = static_cast<uint16_t>(QUrl(test_node::kGatewayOrigin).port());
        zuvo::testing::TestGateway gateway(
            zuvo::testing::TestCertificate::fromPem(test_node::kGatewayCertificatePem, zuvo::testing::kTestGatewayKeyPem),
            gatewayPort);
        for (const auto& [object, binding] : approved) {
            std::ifstream in(std::string(ZUVO_SOURCE_DIR) + "/assets/nft_metadata/" + object + ".json", std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            gateway.serve("/ipfs/" + object, zuvo::testing::GatewayResponse::body(bytes.str()));
        }
        std::printf("metadata gateway at %s\n", gateway.origin().c_str());
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuvo-test-node: %s\n", e.what());
        return 1;
    }
}
