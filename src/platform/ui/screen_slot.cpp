/*
 * Retires the old screen before the new one is added, built and shown; null just empties the slot.
 */
#include "platform/ui/screen_slot.h"

#include "platform/ui/screen.h"

#include <QVBoxLayout>

namespace zuvo::platform::ui {

ScreenSlot::ScreenSlot(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ScreenSlot::setContent(Screen* content) {
    // Otherwise setting the same screen again would retire it.
    if (content == _content) return;
    if (Screen* old = _content.data()) old->removeFrom(layout());
    _content = content;
    if (content) {
        layout()->addWidget(content);
        content->ensureBuilt();
        content->show();
    }
}

} // namespace zuvo::platform::ui
