#pragma once

/// The private key of the test node program's gateway certificate. It is public by being here:
/// only a test-node build trusts the certificate, and only for its loopback gateway origin.
namespace zuvo::testing {

inline constexpr const char* kTestGatewayKeyPem = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgrX3I23/IWLwS+fcS
6XyfgcWoLNWbhOoItvOGFH19cvmhRANCAAQMOBTVQ/c6vBlAWLLbT4452HjsNURH
zvUWzPIbNMCWGqWP9nY+LBSIzA/FuthPpDybNiiQsu/uDZ45rhZHZlwE
-----END PRIVATE KEY-----
)";

} // namespace zuvo::testing
