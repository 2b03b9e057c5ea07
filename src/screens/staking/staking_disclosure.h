#pragma once

#include "platform/ui/widgets.h"

namespace zuvo::screens {

/// The Staking screen's fixed notice on how rewards are paid: an information icon, a title and
/// a text that never change.
class ZuvoStakingRewardNotice : public platform::ui::Card {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Current staking rewards";
    static constexpr const char* kText =
        "ZUVO staking, nomination and validator selection are active. NELK rewards use the custom SecurityBudget "
        "reward-page route. A claim is never submitted automatically and must pass the finalized eligibility checks.";

    explicit ZuvoStakingRewardNotice(QWidget* parent = nullptr);
};

} // namespace zuvo::screens
