/*
 * Expresses watching an extrinsic through the virtual subscribe, so each client's own
 * implementation decides how it is carried.
 */
#include "platform/rpc/rpc_provider.h"

namespace zuvo::platform::rpc {

QCoro::Task<SubscriptionReply> RpcProvider::submitAndWatchExtrinsic(std::string extrinsicHex) {
    return subscribe("author_submitAndWatchExtrinsic", json::List{json::Value(std::move(extrinsicHex))},
                     "author_extrinsicUpdate", "author_unwatchExtrinsic");
}

} // namespace zuvo::platform::rpc
