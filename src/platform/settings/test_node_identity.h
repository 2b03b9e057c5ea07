#pragma once

/// What the loopback test node (the zuvo-test-node program) serves: its endpoint, its genesis
/// hash and the SHA-256 of its runtime metadata. A wallet built with ZUVO_TEST_NODE_SETTINGS
/// pins these instead of the network's values.
namespace zuvo::platform::settings::test_node {

inline constexpr const char* kEndpoint = "ws://127.0.0.1:9944";
inline constexpr const char* kGenesisHash = "0x1a026608047573d4f058af6cebd0d8c9b0d65a901e6f0b7c67c7ed6e0cbfa036";
inline constexpr const char* kMetadataSha256 = "5a624076634954d7fa4b65ffe668ae537e2d74d9446c9f80b36247102d4f7300";

} // namespace zuvo::platform::settings::test_node
