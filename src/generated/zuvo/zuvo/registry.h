#pragma once

#include <string>
#include <vector>

namespace zuvo::generated::zuvo {

/// The extrinsic format version and the signed extensions that the payload encoders lay out.
class Registry {
public:
    explicit Registry(int extrinsicVersion = 4) : extrinsicVersion(extrinsicVersion) {}

    /// The transaction format version the wallet's extrinsics follow.
    const int extrinsicVersion;

    /// The extensions whose extra data the extrinsic carries and the signer signs, in order.
    std::vector<std::string> getSignedExtensionTypes() const;
    /// The extensions whose additional data is signed but not carried, in order.
    std::vector<std::string> getSignedExtensionExtra() const;
};

} // namespace zuvo::generated::zuvo
