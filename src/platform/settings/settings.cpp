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
    // The approved NELK metadata objects (assets/nft_metadata holds each one under its CID, a
    // CIDv1 of the raw bytes, so the CID itself carries the digest).
    s.approvedNftMetadata = {
        {"bafkreif4itvobkzozu3b3j67pgy3dpedug6uf7x6eclbsms56t2joaiwby",
         {240, "bc44eae0ab2ecd361da7df79b1b1bc83a1bd42fefe209619325df4f49701160e"}},
        {"bafkreidgn7i5acygn2wo334quiq6icbexalieej7gkenk7md5yevniab4m",
         {258, "666fd1d00b066eacedef90a221e40824b81682113f3288d57d83ee0956a001e3"}},
        {"bafkreiabfeqr5yq2z33j7z75l3n5rvvvqgsf2ymcud5a6tmoiqrrcccaii",
         {208, "0129211ee21acef69fe7fd5edbd8d6b581a45d6182a0fa0f4d8e442311084042"}},
        {"bafkreiepthsebim7ygmkghdbvanzbwj4hrf2m2a2npomsf3w6aarhwthey",
         {235, "8f99e440a19fc198a31c61a81b90d93c3c4ba6681a6bdcc91776f00113da6726"}},
    };
#ifdef ZUVO_TEST_NODE_SETTINGS
    // A build for running the wallet by hand against the local test node (zuvo-test-node).
    s.nodeEndpoint = test_node::kEndpoint;
    s.approvedGenesisHash = test_node::kGenesisHash;
    s.approvedMetadataSha256 = test_node::kMetadataSha256;
    s.approvedRuntimeCodeSha256 = test_node::kRuntimeCodeSha256;
    s.metadataGatewayOrigin = test_node::kGatewayOrigin;
    s.metadataGatewayTrustPem = test_node::kGatewayCertificatePem;
#endif
    return s;
}

} // namespace zuvo::platform::settings
