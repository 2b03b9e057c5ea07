// The built-in settings of a test-node build must match what the test node program serves.
#include "platform/hex/hex.h"
#include "platform/settings/test_node_identity.h"
#include "support/dev_node/funded_chain.h"
#include "support/metadata/metadata_builder.h"

#include <gtest/gtest.h>

namespace {
namespace test_node = zuvo::platform::settings::test_node;

TEST(TestNodeSettings, PinTheTestNodesGenesisAndMetadata) {
    zuvo::testing::TestNode node;
    // The metadataHex check below relies on this call, which stores the hex of the built metadata
    // in the node. The two SHA-256 checks take nothing from the node: they compare what the
    // builders produce with the built-in constants directly.
    zuvo::testing::serveWalletRuntime(node);
    EXPECT_TRUE(zuvo::platform::hex::sameHash(node.genesisHash(), test_node::kGenesisHash));
    EXPECT_EQ(zuvo::testing::metadata::zuvoRuntimeMetadataSha256(), test_node::kMetadataSha256);
    EXPECT_EQ(zuvo::testing::testRuntimeCodeSha256(), test_node::kRuntimeCodeSha256);
    EXPECT_EQ(node.metadataHex, zuvo::platform::hex::encode(zuvo::testing::metadata::zuvoRuntimeMetadata()));
    EXPECT_EQ(std::string(test_node::kEndpoint), "ws://127.0.0.1:9944");
}

} // namespace
