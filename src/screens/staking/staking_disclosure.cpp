/*
 * Builds a fixed card once, in its constructor: an icon pinned to the top and, beside it, a bold
 * title over a wrapping text, both taken from the class's constants.
 */
#include "screens/staking/staking_disclosure.h"

#include "platform/ui/icons.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;

ZuvoStakingRewardNotice::ZuvoStakingRewardNotice(QWidget* parent) : ui::Card(parent) {
    setObjectName("stakingRewardNotice");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::icon(ui::IconKind::info, ui::currentScheme().primary).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(ui::boldLabel(kTitle, this));
    auto* text = new QLabel(kText, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    texts->addWidget(text);
    // Stretch 1 gives the texts all the width the icon leaves.
    row->addLayout(texts, 1);
}

} // namespace zuvo::screens
