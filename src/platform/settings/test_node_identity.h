#pragma once

/// What the loopback test node (the zuvo-test-node program) serves: its endpoint, its genesis
/// hash and the SHA-256 of its runtime metadata and code. A wallet built with ZUVO_TEST_NODE_SETTINGS
/// pins these instead of the network's values.
namespace zuvo::platform::settings::test_node {

inline constexpr const char* kEndpoint = "ws://127.0.0.1:9944";
inline constexpr const char* kGenesisHash = "0x1a026608047573d4f058af6cebd0d8c9b0d65a901e6f0b7c67c7ed6e0cbfa036";
inline constexpr const char* kMetadataSha256 = "5a624076634954d7fa4b65ffe668ae537e2d74d9446c9f80b36247102d4f7300";
inline constexpr const char* kRuntimeCodeSha256 = "449d0b4784b8d0d671554c51bb23e9b04ccac715d90f0cd1876b3632021fc302";

/// The test node program's metadata gateway and the certificate it serves, which a test-node
/// build trusts for that origin (its key is in the program, so nothing else may trust it).
inline constexpr const char* kGatewayOrigin = "https://127.0.0.1:9946";
inline constexpr const char* kGatewayCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIIBmTCCAT+gAwIBAgIUd7ZdWVz03YFmzRzhbEQheENgvawwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMB4XDTI2MTIxNjAxMzIxOFoXDTQ2MTIxMTAx
MzIxOFowFDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0D
AQcDQgAEDDgU1UP3OrwZQFiy20+OOdh47DVER871FszyGzTAlhqlj/Z2PiwUiMwP
xbrYT6Q8mzYokLLv7g2eOa4WR2ZcBKNvMG0wHQYDVR0OBBYEFG9gBz0nLONRMOf6
0+KIlz+Xa7iBMB8GA1UdIwQYMBaAFG9gBz0nLONRMOf60+KIlz+Xa7iBMBoGA1Ud
EQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49
BAMCA0gAMEUCIGQuhXyCvRLx4q+uJjfJKVDVay0U0FMSOIV4Mz5rLTOUAiEA7S/5
KyKhQ1hQ9xaWH/seBQNrMy/pyISOdcMiMFIDeRQ=
-----END CERTIFICATE-----
)";

} // namespace zuvo::platform::settings::test_node
