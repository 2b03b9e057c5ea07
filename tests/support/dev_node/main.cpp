// The wallet's test node as a program: the runtime the wallet is built for at the test-node endpoint,
// with the test account funded. A wallet built with ZUVO_TEST_NODE_SETTINGS connects to it. Every
// submission is printed on standard output as one line: method, extrinsic hex, verdict.
#include "support/dev_node/funded_chain.h"
#include "support/dev_node/staking_chain.h"
#include "platform/settings/test_node_identity.h"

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
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuvo-test-node: %s\n", e.what());
        return 1;
    }
}
