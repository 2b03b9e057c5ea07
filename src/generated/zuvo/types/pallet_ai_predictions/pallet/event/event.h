/*
 * Models the events of the prediction pallet, from model registration through tokens, staking and
 * settlement to market payouts and evaluations. Each variant pairs a payload struct with its
 * runtime index, and Event lists them in that same order, 0 to 46 without a gap. In SCALE the
 * index byte comes first and the fields follow in ZUVO_FIELDS order, so that order must match the
 * runtime. Events refer to one another only by ids: predictions, tokens and disputes are numbered
 * separately, and a reader has to join them across events.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/pallet_ai_predictions/dispute_reason/dispute_reason.h"
#include "generated/zuvo/types/pallet_ai_predictions/model_onboarding_settings/model_onboarding_settings.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_domain/prediction_domain.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome/prediction_outcome.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome_side/prediction_outcome_side.h"
#include "generated/zuvo/types/pallet_ai_predictions/settlement_outcome/settlement_outcome.h"

namespace zuvo::generated::types::pallet_ai_predictions::pallet::event {

using sp_core::crypto::account_id32::AccountId32;
using pallet_ai_predictions::dispute_reason::DisputeReason;
using pallet_ai_predictions::model_onboarding_settings::ModelOnboardingSettings;
using pallet_ai_predictions::prediction_domain::PredictionDomain;
using pallet_ai_predictions::prediction_outcome::PredictionOutcome;
using pallet_ai_predictions::prediction_outcome_side::PredictionOutcomeSide;
using pallet_ai_predictions::settlement_outcome::SettlementOutcome;

// The owner is a raw 32-byte account id, not a formatted address. Size is 1 + 8 + 32 = 41 bytes,
// the same as ModelUpdated, so only the index byte tells the two apart.
struct ModelRegistered {
    engine::U64 modelId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(ModelRegistered, 0)
};
ZUVO_FIELDS(ModelRegistered, modelId, owner);

struct ModelUpdated {
    engine::U64 modelId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(ModelUpdated, 1)
};
ZUVO_FIELDS(ModelUpdated, modelId, owner);

struct ModelApproved {
    engine::U64 modelId;
    ZUVO_VARIANT(ModelApproved, 2)
};
ZUVO_FIELDS(ModelApproved, modelId);

struct ModelSuspended {
    engine::U64 modelId;
    ZUVO_VARIANT(ModelSuspended, 3)
};
ZUVO_FIELDS(ModelSuspended, modelId);

struct ModelRejected {
    engine::U64 modelId;
    ZUVO_VARIANT(ModelRejected, 4)
};
ZUVO_FIELDS(ModelRejected, modelId);

// An absent submitter is a value of its own, encoded as a single 0 byte; a present one is a 1 byte
// followed by the 32-byte account. The event is therefore 10 or 42 bytes long.
struct ModelSubmitterUpdated {
    engine::U64 modelId;
    std::optional<AccountId32> submitter;
    ZUVO_VARIANT(ModelSubmitterUpdated, 5)
};
ZUVO_FIELDS(ModelSubmitterUpdated, modelId, submitter);

// Carries the whole settings record, not just the changed switch, so a reader can replace its
// copy: 1 + 9 = 10 bytes.
struct ModelOnboardingConfigUpdated {
    ModelOnboardingSettings config;
    ZUVO_VARIANT(ModelOnboardingConfigUpdated, 6)
};
ZUVO_FIELDS(ModelOnboardingConfigUpdated, config);

// Both ids have the same type, so swapping them would still compile and decode but would give the
// model's number as the prediction's. The prediction id comes first here and in the two events
// below.
struct PredictionOpened {
    engine::U64 predictionId;
    engine::U64 modelId;
    ZUVO_VARIANT(PredictionOpened, 7)
};
ZUVO_FIELDS(PredictionOpened, predictionId, modelId);

// The domain is a single byte after two 8-byte ids and a 32-byte account, at offset 1 + 8 + 8 + 32
// = 49. PredictionValidated has the same 50-byte shape, with an outcome in that place.
struct PredictionSubmitted {
    engine::U64 predictionId;
    engine::U64 modelId;
    engine::FixedBytes<32> submitter;
    PredictionDomain domain;
    ZUVO_VARIANT(PredictionSubmitted, 8)
};
ZUVO_FIELDS(PredictionSubmitted, predictionId, modelId, submitter, domain);

struct PredictionValidated {
    engine::U64 predictionId;
    engine::U64 modelId;
    engine::FixedBytes<32> validator;
    PredictionOutcome outcome;
    ZUVO_VARIANT(PredictionValidated, 9)
};
ZUVO_FIELDS(PredictionValidated, predictionId, modelId, validator, outcome);

struct PredictionClosed {
    engine::U64 predictionId;
    ZUVO_VARIANT(PredictionClosed, 10)
};
ZUVO_FIELDS(PredictionClosed, predictionId);

struct TokenizationConfigUpdated {
    bool tokenizationEnabled;
    bool transfersEnabled;
    ZUVO_VARIANT(TokenizationConfigUpdated, 11)
};
ZUVO_FIELDS(TokenizationConfigUpdated, tokenizationEnabled, transfersEnabled);

// The one event that holds both a prediction id and a token id. Later token events name only the
// token, so this pair is needed to trace them back to a prediction.
struct PredictionTokenized {
    engine::U64 predictionId;
    engine::U64 tokenId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(PredictionTokenized, 12)
};
ZUVO_FIELDS(PredictionTokenized, predictionId, tokenId, owner);

// The sender precedes the receiver; both are plain 32-byte values, so a swap would reverse the
// direction of the transfer without any decoding error.
struct PredictionTokenTransferred {
    engine::U64 tokenId;
    engine::FixedBytes<32> from;
    engine::FixedBytes<32> to;
    ZUVO_VARIANT(PredictionTokenTransferred, 13)
};
ZUVO_FIELDS(PredictionTokenTransferred, tokenId, from, to);

struct PredictionTokenTransferApproved {
    engine::U64 tokenId;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> approved;
    ZUVO_VARIANT(PredictionTokenTransferApproved, 14)
};
ZUVO_FIELDS(PredictionTokenTransferApproved, tokenId, owner, approved);

// Does not say whose approval ended. A reader that needs the account has to keep it from the
// earlier PredictionTokenTransferApproved for the same token.
struct PredictionTokenApprovalRevoked {
    engine::U64 tokenId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(PredictionTokenApprovalRevoked, 15)
};
ZUVO_FIELDS(PredictionTokenApprovalRevoked, tokenId, owner);

struct PredictionTokenFrozen {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenFrozen, 16)
};
ZUVO_FIELDS(PredictionTokenFrozen, tokenId);

struct PredictionTokenUnfrozen {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenUnfrozen, 17)
};
ZUVO_FIELDS(PredictionTokenUnfrozen, tokenId);

struct PredictionTokenBurned {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenBurned, 18)
};
ZUVO_FIELDS(PredictionTokenBurned, tokenId);

struct PredictionTokenMetadataUpdated {
    engine::U64 tokenId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(PredictionTokenMetadataUpdated, 19)
};
ZUVO_FIELDS(PredictionTokenMetadataUpdated, tokenId, owner);

// The minimum is a 128-bit amount in the smallest unit, too wide for uint64_t. It is sent even
// when stakingEnabled is false.
struct StakingConfigUpdated {
    bool stakingEnabled;
    engine::U128 minStake;
    ZUVO_VARIANT(StakingConfigUpdated, 20)
};
ZUVO_FIELDS(StakingConfigUpdated, stakingEnabled, minStake);

// The amount is this addition alone, while totalStake is the runtime's own figure after it.
// Neither is computed here, so adding amount to totalStake would count the addition twice.
struct PredictionTokenStakeAdded {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    engine::U128 amount;
    engine::U128 totalStake;
    ZUVO_VARIANT(PredictionTokenStakeAdded, 21)
};
ZUVO_FIELDS(PredictionTokenStakeAdded, tokenId, staker, amount, totalStake);

// Same layout as PredictionTokenStakeAdded, but the last 16 bytes are what is left, not a sum that
// grew. A remainingStake of zero is an ordinary value.
struct PredictionTokenStakeRemoved {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    engine::U128 amount;
    engine::U128 remainingStake;
    ZUVO_VARIANT(PredictionTokenStakeRemoved, 22)
};
ZUVO_FIELDS(PredictionTokenStakeRemoved, tokenId, staker, amount, remainingStake);

// Shares its 9-byte shape with the other events that hold only a token id. It is separate from
// PredictionTokenMarketLocked: index 23 here, 38 there.
struct PredictionTokenStakeLocked {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenStakeLocked, 23)
};
ZUVO_FIELDS(PredictionTokenStakeLocked, tokenId);

struct PredictionTokenStakeReleased {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenStakeReleased, 24)
};
ZUVO_FIELDS(PredictionTokenStakeReleased, tokenId);

struct SettlementConfigUpdated {
    bool settlementEnabled;
    uint32_t disputeWindowBlocks;
    engine::U128 minDisputeBond;
    ZUVO_VARIANT(SettlementConfigUpdated, 25)
};
ZUVO_FIELDS(SettlementConfigUpdated, settlementEnabled, disputeWindowBlocks, minDisputeBond);

// The optional account sits before disputeUntil and moves it: the uint32_t starts at offset 11
// when proposedBy is absent and at 43 when it is present. It must be decoded in order, not read at
// a fixed offset.
struct PredictionOutcomeProposed {
    engine::U64 tokenId;
    SettlementOutcome proposedOutcome;
    std::optional<AccountId32> proposedBy;
    uint32_t disputeUntil;
    ZUVO_VARIANT(PredictionOutcomeProposed, 26)
};
ZUVO_FIELDS(PredictionOutcomeProposed, tokenId, proposedOutcome, proposedBy, disputeUntil);

// Introduces disputeId and ties it to a token. Keep the pair, since DisputeBondAdjudicated later
// gives the dispute id alone.
struct PredictionOutcomeDisputed {
    engine::U64 tokenId;
    engine::U64 disputeId;
    engine::FixedBytes<32> disputedBy;
    DisputeReason reason;
    engine::U128 bond;
    ZUVO_VARIANT(PredictionOutcomeDisputed, 27)
};
ZUVO_FIELDS(PredictionOutcomeDisputed, tokenId, disputeId, disputedBy, reason, bond);

// finalizedBy may be absent, so code that shows who finalized the outcome needs a branch for no
// account. The event is 11 bytes without it and 43 with it.
struct PredictionOutcomeFinalized {
    engine::U64 tokenId;
    SettlementOutcome finalOutcome;
    std::optional<AccountId32> finalizedBy;
    ZUVO_VARIANT(PredictionOutcomeFinalized, 28)
};
ZUVO_FIELDS(PredictionOutcomeFinalized, tokenId, finalOutcome, finalizedBy);

struct PredictionSettlementCancelled {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionSettlementCancelled, 29)
};
ZUVO_FIELDS(PredictionSettlementCancelled, tokenId);

struct ValidatorAuthorized {
    engine::FixedBytes<32> account;
    ZUVO_VARIANT(ValidatorAuthorized, 30)
};
ZUVO_FIELDS(ValidatorAuthorized, account);

struct ValidatorRemoved {
    engine::FixedBytes<32> account;
    ZUVO_VARIANT(ValidatorRemoved, 31)
};
ZUVO_FIELDS(ValidatorRemoved, account);

// Three independent bools, one byte each, so every combination can be represented, including a
// slash flag set while economicsEnabled is false.
struct SettlementEconomicsConfigUpdated {
    bool economicsEnabled;
    bool slashIncorrect;
    bool slashFraudulent;
    ZUVO_VARIANT(SettlementEconomicsConfigUpdated, 32)
};
ZUVO_FIELDS(SettlementEconomicsConfigUpdated, economicsEnabled, slashIncorrect, slashFraudulent);

// Refunded and slashed are two separate amounts, not a total and a part of it. Either may be zero
// in this type.
struct PredictionTokenSettlementClaimed {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    engine::U128 refunded;
    engine::U128 slashed;
    ZUVO_VARIANT(PredictionTokenSettlementClaimed, 33)
};
ZUVO_FIELDS(PredictionTokenSettlementClaimed, tokenId, staker, refunded, slashed);

// The dispute id comes first here, while PredictionOutcomeDisputed puts the token id first. Both
// events are 66 bytes long with the same types, so copying the order from one to the other would
// silently swap the ids.
struct PredictionDisputeBondResolved {
    engine::U64 disputeId;
    engine::U64 tokenId;
    engine::FixedBytes<32> disputedBy;
    bool accepted;
    engine::U128 bond;
    ZUVO_VARIANT(PredictionDisputeBondResolved, 34)
};
ZUVO_FIELDS(PredictionDisputeBondResolved, disputeId, tokenId, disputedBy, accepted, bond);

struct PredictionMarketEconomicsConfigUpdated {
    bool marketEnabled;
    bool allowUnstakeBeforeSettlement;
    ZUVO_VARIANT(PredictionMarketEconomicsConfigUpdated, 35)
};
ZUVO_FIELDS(PredictionMarketEconomicsConfigUpdated, marketEnabled, allowUnstakeBeforeSettlement);

// The side byte is 0 for yes and 1 for no. The last field is a total for that side, whereas
// PredictionOutcomeSideUnstaked has the remaining stake in the same place; the two must not be
// read as one running figure.
struct PredictionOutcomeSideStaked {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    PredictionOutcomeSide side;
    engine::U128 amount;
    engine::U128 totalForSide;
    ZUVO_VARIANT(PredictionOutcomeSideStaked, 36)
};
ZUVO_FIELDS(PredictionOutcomeSideStaked, tokenId, staker, side, amount, totalForSide);

struct PredictionOutcomeSideUnstaked {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    PredictionOutcomeSide side;
    engine::U128 amount;
    engine::U128 remainingStake;
    ZUVO_VARIANT(PredictionOutcomeSideUnstaked, 37)
};
ZUVO_FIELDS(PredictionOutcomeSideUnstaked, tokenId, staker, side, amount, remainingStake);

struct PredictionTokenMarketLocked {
    engine::U64 tokenId;
    ZUVO_VARIANT(PredictionTokenMarketLocked, 38)
};
ZUVO_FIELDS(PredictionTokenMarketLocked, tokenId);

// The returned stake and the reward are kept apart, so what the staker receives is their sum: 100
// returned and 25 paid make 125. The slashed amount is reported beside them, and the side is
// repeated so the claim can be read alone.
struct PredictionMarketPayoutClaimed {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    PredictionOutcomeSide side;
    engine::U128 stakeReturned;
    engine::U128 rewardPaid;
    engine::U128 slashed;
    ZUVO_VARIANT(PredictionMarketPayoutClaimed, 39)
};
ZUVO_FIELDS(PredictionMarketPayoutClaimed, tokenId, staker, side, stakeReturned, rewardPaid, slashed);

// A basis point is 0.01 percent, so a feeBps of 250 means 2.5 percent and 10000 means the whole
// amount. The uint16_t itself can hold up to 65535; this type enforces no upper limit.
struct PredictionMarketFeeConfigUpdated {
    bool feesEnabled;
    uint16_t feeBps;
    bool treasuryEnabled;
    ZUVO_VARIANT(PredictionMarketFeeConfigUpdated, 40)
};
ZUVO_FIELDS(PredictionMarketFeeConfigUpdated, feesEnabled, feeBps, treasuryEnabled);

// Five amounts of one type follow the token id, 1 + 8 + 5 * 16 = 89 bytes. Nothing but their order
// tells them apart, so the field list must keep it exactly.
struct PredictionMarketAccountingUpdated {
    engine::U64 tokenId;
    engine::U128 feesCollected;
    engine::U128 remaindersCollected;
    engine::U128 totalPaid;
    engine::U128 totalRefunded;
    engine::U128 totalSlashed;
    ZUVO_VARIANT(PredictionMarketAccountingUpdated, 41)
};
ZUVO_FIELDS(PredictionMarketAccountingUpdated, tokenId, feesCollected, remaindersCollected, totalPaid, totalRefunded,
            totalSlashed);

// The source is kept as a raw byte because no enum for it is declared here, and reference is a
// bare number. Show them as numbers unless their meaning is known from elsewhere.
struct ReservedPenaltyTransferred {
    engine::FixedBytes<32> payer;
    engine::FixedBytes<32> destination;
    engine::U128 amount;
    uint8_t source;
    engine::U64 reference;
    ZUVO_VARIANT(ReservedPenaltyTransferred, 42)
};
ZUVO_FIELDS(ReservedPenaltyTransferred, payer, destination, amount, source, reference);

// The two flags are independent in this type, so accepted does not by itself exclude fraudulent;
// check both. There is no token, account or amount, and those come from other events with the same
// disputeId.
struct DisputeBondAdjudicated {
    engine::U64 disputeId;
    bool accepted;
    bool fraudulent;
    engine::FixedBytes<32> evidenceHash;
    ZUVO_VARIANT(DisputeBondAdjudicated, 43)
};
ZUVO_FIELDS(DisputeBondAdjudicated, disputeId, accepted, fraudulent, evidenceHash);

// A refund has its own event instead of a PredictionMarketPayoutClaimed with no reward, so a
// history that follows only payouts would miss it.
struct PredictionMarketNoWinnerRefund {
    engine::U64 tokenId;
    engine::FixedBytes<32> staker;
    engine::U128 amount;
    ZUVO_VARIANT(PredictionMarketNoWinnerRefund, 44)
};
ZUVO_FIELDS(PredictionMarketNoWinnerRefund, tokenId, staker, amount);

struct EvaluationRecorded {
    engine::U64 predictionId;
    engine::FixedBytes<32> requestId;
    engine::FixedBytes<32> artifact;
    ZUVO_VARIANT(EvaluationRecorded, 45)
};
ZUVO_FIELDS(EvaluationRecorded, predictionId, requestId, artifact);

// The revision lets several pieces of evidence for one prediction be told apart. It is a 4-byte
// number between the id and the hash, which puts the outcome byte at offset 1 + 8 + 4 + 32 = 45.
struct EvaluationEvidenceRecorded {
    engine::U64 predictionId;
    uint32_t revision;
    engine::FixedBytes<32> evidence;
    PredictionOutcome outcome;
    ZUVO_VARIANT(EvaluationEvidenceRecorded, 46)
};
ZUVO_FIELDS(EvaluationEvidenceRecorded, predictionId, revision, evidence, outcome);

/// The AiPredictions pallet's events (runtime event index 12).
struct Event : engine::Enum<Event, ModelRegistered, ModelUpdated, ModelApproved, ModelSuspended, ModelRejected,
                            ModelSubmitterUpdated, ModelOnboardingConfigUpdated, PredictionOpened, PredictionSubmitted,
                            PredictionValidated, PredictionClosed, TokenizationConfigUpdated, PredictionTokenized,
                            PredictionTokenTransferred, PredictionTokenTransferApproved, PredictionTokenApprovalRevoked,
                            PredictionTokenFrozen, PredictionTokenUnfrozen, PredictionTokenBurned,
                            PredictionTokenMetadataUpdated, StakingConfigUpdated, PredictionTokenStakeAdded,
                            PredictionTokenStakeRemoved, PredictionTokenStakeLocked, PredictionTokenStakeReleased,
                            SettlementConfigUpdated, PredictionOutcomeProposed, PredictionOutcomeDisputed,
                            PredictionOutcomeFinalized, PredictionSettlementCancelled, ValidatorAuthorized,
                            ValidatorRemoved, SettlementEconomicsConfigUpdated, PredictionTokenSettlementClaimed,
                            PredictionDisputeBondResolved, PredictionMarketEconomicsConfigUpdated,
                            PredictionOutcomeSideStaked, PredictionOutcomeSideUnstaked, PredictionTokenMarketLocked,
                            PredictionMarketPayoutClaimed, PredictionMarketFeeConfigUpdated,
                            PredictionMarketAccountingUpdated, ReservedPenaltyTransferred, DisputeBondAdjudicated,
                            PredictionMarketNoWinnerRefund, EvaluationRecorded, EvaluationEvidenceRecorded> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_ai_predictions::pallet::event
