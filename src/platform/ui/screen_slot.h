#pragma once

#include <QPointer>
#include <QWidget>

namespace zuvo::platform::ui {

class Screen;

/// A place inside a screen that shows one inner screen at a time (the gate's content, for
/// example). Switching marks the old one gone and deletes it on a later turn of the event loop.
class ScreenSlot : public QWidget {
    Q_OBJECT
public:
    explicit ScreenSlot(QWidget* parent = nullptr);

    void setContent(Screen* content);
    Screen* content() const { return _content.data(); }

private:
    QPointer<Screen> _content;
};

} // namespace zuvo::platform::ui
