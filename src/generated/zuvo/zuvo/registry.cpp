/*
 * Names the signed extensions in the order the payload follows.
 */
#include "generated/zuvo/zuvo/registry.h"

namespace zuvo::generated::zuvo {

std::vector<std::string> Registry::getSignedExtensionTypes() const {
    return {"CheckMortality", "CheckNonce", "ChargeTransactionPayment"};
}

std::vector<std::string> Registry::getSignedExtensionExtra() const {
    // CheckMortality is in both lists, having a carried part and a signed-only part.
    return {"CheckSpecVersion", "CheckTxVersion", "CheckGenesis", "CheckMortality"};
}

} // namespace zuvo::generated::zuvo
