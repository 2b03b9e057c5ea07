#pragma once

#include "chain/nelk/nelk_call_plan.h"
#include "chain/nelk/nelk_chain_services.h"
#include "chain/phase6b/transaction_lifecycle.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace zuvo::chain {

/// Reads the chain's state after a finalized operation and says whether it shows the effect.
using NelkPostStateVerifier =
    std::function<QCoro::Task<phase6b::PostStateVerification>(phase6b::TransactionLifecycleRecord)>;

/// The check after a reward-page claim, bound to the snapshot that passed the eligibility gate:
/// the same era, page and validator read again at a fresh finalized head. Confirmed exactly
/// when the page is now claimed, otherwise inconclusive (never contradicted), with the redacted
/// details "finalizedHead", "claimed" and "eraLiability" and the settings clock's time. It does
/// not look at the record; its errors propagate.
NelkPostStateVerifier rewardPostStateVerifier(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                              std::shared_ptr<generated::zuvo::Zuvo> api,
                                              const platform::settings::Settings& settings,
                                              SecurityBudgetClaimSnapshot gate);

/// The check after an NFT action, bound to its plan and the selected address: the Nfts storage
/// the call changes, read one entry after another at a fresh finalized head, with the numbers
/// of the plan's summary. Confirmed only from what the entries prove, otherwise inconclusive
/// (never contradicted); another call is inconclusive with only the head in the details. An
/// error reply fails the check: nothing is concluded from a read that did not answer.
NelkPostStateVerifier nftPostStateVerifier(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api,
                                           const platform::settings::Settings& settings, NelkCallPlan plan,
                                           std::string selectedAddress);

} // namespace zuvo::chain
