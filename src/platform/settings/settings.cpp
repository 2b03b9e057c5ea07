#include "platform/settings/settings.h"
#include "platform/settings/test_node_identity.h"

namespace zuvo::platform::settings {

Settings builtIn() {
    Settings s;
    s.nodeEndpoint = "wss://rpc.zuvo.network";
    s.metadataGatewayOrigin = "https://ipfs.zuvo.network";
    // The pinned digests of the reviewed runtime are supplied with each release of the runtime.
    s.approvedGenesisHash = "0x0000000000000000000000000000000000000000000000000000000000000000";
    s.approvedMetadataSha256 = "0000000000000000000000000000000000000000000000000000000000000000";
    s.approvedRuntimeCodeSha256 = "0000000000000000000000000000000000000000000000000000000000000000";
#ifdef ZUVO_TEST_NODE_SETTINGS
    // A build for running the wallet by hand against the local test node (zuvo-test-node).
    s.nodeEndpoint = test_node::kEndpoint;
    s.approvedGenesisHash = test_node::kGenesisHash;
    s.approvedMetadataSha256 = test_node::kMetadataSha256;
#endif
    return s;
}

} // namespace zuvo::platform::settings
