#include "platform/settings/settings.h"

namespace zuvo::platform::settings {

Settings builtIn() {
    Settings s;
#ifdef ZUVO_TEST_NODE_SETTINGS
    // A build for running the wallet by hand against the local test node.
    s.nodeEndpoint = "ws://127.0.0.1:9944";
#else
    s.nodeEndpoint = "wss://rpc.zuvo.network";
#endif
    s.metadataGatewayOrigin = "https://ipfs.zuvo.network";
    // The pinned digests of the reviewed runtime are supplied with each release of the runtime.
    s.approvedGenesisHash = "0x0000000000000000000000000000000000000000000000000000000000000000";
    s.approvedMetadataSha256 = "0000000000000000000000000000000000000000000000000000000000000000";
    s.approvedRuntimeCodeSha256 = "0000000000000000000000000000000000000000000000000000000000000000";
    return s;
}

} // namespace zuvo::platform::settings
