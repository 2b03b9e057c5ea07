#pragma once

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "platform/async/clock.h"
#endif

#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>

class QLabel;

namespace zuvo::platform::ui {

/// The window's transient messages, at its foot: one message at a time, each shown for 4 seconds
/// (a new one replaces the one on screen). Tests read what was shown from `history`.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{4'000};

    /// Sits over the foot of `window`, following its size.
    explicit SnackBarHost(QWidget* window, async::Clock& clock = async::systemClock());
    ~SnackBarHost() override;

    void showMessage(const QString& text);
    /// The message on screen, empty when none.
    QString currentMessage() const { return _current; }
    /// Every message shown since the host was made, oldest first.
    const QStringList& history() const { return _history; }

    /// The host of the window `widget` belongs to (dialogs included, through their parent).
    static SnackBarHost* of(const QWidget* widget);

signals:
    void messageShown(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
    void _hideMessage();

    async::Clock& _clock;
    QLabel* _label;
    QString _current;
    QStringList _history;
    async::TimerHandle _timer;
};

/// Shows `text` on the snack-bar host of the window `context` belongs to.
void showSnackBar(const QWidget* context, const QString& text);

} // namespace zuvo::platform::ui
