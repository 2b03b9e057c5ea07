/*
 * Gives names to the error numbers that the pallet returns when a call fails. The entries have no
 * payload and no explicit number, so position alone ties a name to the runtime: modelNotFound is
 * 0, overflow is 13 and tokenizationDisabled is 14. Inserting, removing or moving an entry
 * renumbers those after it, and a failure would then be shown under another error's name without
 * any decoding error.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::pallet::error {

/// The module errors of the AiPredictions pallet, in the runtime's order.
ZUVO_C_LIKE_ENUM(
    Error, modelNotFound, predictionNotFound, notModelOwner, invalidConfidence, predictionExpired,
    predictionAlreadyValidated, predictionAlreadyClosed, notAuthorizedValidator, invalidMetadata, invalidModelHash,
    invalidPredictionHash, invalidCategoryCode, modelInactive, overflow, tokenizationDisabled, transfersDisabled,
    predictionAlreadyTokenized, predictionTokenNotFound, notPredictionOwner, notPredictionTokenOwner, tokenFrozen,
    tokenBurned, tokenNotTransferable, transferNotApproved, cannotTransferToSelf, stakingDisabled, stakeAmountZero,
    stakeBelowMinimum, stakeNotFound, insufficientStake, stakeLocked, settlementDisabled, settlementAlreadyStarted,
    settlementNotFound, settlementAlreadyFinalized, settlementNotFinalizable, settlementNotDisputable,
    disputeWindowClosed, disputeWindowStillOpen, disputeBondBelowMinimum, invalidSettlementEvidence,
    outcomeNotProposed, cannotDisputeFinalizedSettlement, notAuthorizedSettlementProposer,
    settlementEconomicsDisabled, settlementNotFinalized, settlementAlreadyClaimed, settlementClaimNotAvailable,
    disputeNotFound, disputeAlreadyResolved, marketEconomicsDisabled, marketAlreadyLocked, marketStakeAmountZero,
    marketStakeNotFound, marketStakeSideMismatch, marketUnstakeDisabled, marketPayoutAlreadyClaimed,
    marketPayoutNotAvailable, marketNoWinningStake, marketLosingSideCannotClaim, marketFeeBpsTooHigh,
    invalidMarketOutcome, notPermitted, modelRegistrationDisabled, publicModelRegistrationDisabled,
    predictionSubmissionDisabled, marketCreationDisabled, modelNotApproved, modelSuspended, modelRejected,
    notAuthorizedModelAdmin, notAuthorizedModelSubmitter, modelOwnerIndexFull, predictionModelIndexFull,
    tooManyActivePredictions, predictionNotOpen, reserveInvariant, invalidPenaltyDestination, invalidBondAdjudication,
    financialModeDisabled, evaluationSubmissionRequired, evaluationEvidenceRequired, evaluationRequestConflict,
    evaluationArtifactChanged, evaluationTooEarly, evaluationReviewerConflict, evaluationRevisionConflict);
// In Substrate a module error arrives as a pallet index plus four error bytes. The first of those
// bytes selects the entry here, so the pallet index has to be matched first: 13 means overflow
// only for this pallet.
ZUVO_CODEC(Error);

} // namespace zuvo::generated::types::pallet_ai_predictions::pallet::error
