#include "platform/ui/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <list>
#include <utility>

namespace zuvo::platform::ui {

namespace {

/// The calls waiting for the first paint of one window (or of any window), made a child of
/// what it watches. Right after that paint, once the painted frame was flushed, it runs them in
/// the order they were added and deletes itself.
class _FirstFrame final : public QObject {
public:
    using Calls = std::list<std::function<void()>>;

    static _FirstFrame& of(QWidget* window) {
        QObject* watched = window ? static_cast<QObject*>(window) : QCoreApplication::instance();
        for (QObject* child : watched->children()) {
            if (auto* existing = dynamic_cast<_FirstFrame*>(child)) return *existing;
        }
        return *new _FirstFrame(watched, window);
    }

    Calls::iterator add(std::function<void()> then) { return _calls.insert(_calls.end(), std::move(then)); }

    /// One call whose latest time came before the frame: it leaves the list and runs now.
    void runEarly(Calls::iterator call) {
        if (_done) return;
        auto then = std::move(*call);
        _calls.erase(call);
        if (_calls.empty()) _retire();
        then();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !_painted && _isWatched(watched)) {
            _painted = true;
            QTimer::singleShot(0, this, [this] { _runAll(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    _FirstFrame(QObject* watched, QWidget* window) : QObject(watched), _window(window) {
        watched->installEventFilter(this);
    }

    bool _isWatched(QObject* watched) const {
        if (_window) return watched == _window;
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    }

    void _runAll() {
        if (_done) return;
        _retire();
        Calls calls = std::move(_calls);
        for (auto& then : calls) then();
    }

    /// Out of the watched object's children first: a call asked for from here on waits for a
    /// later frame with a waiter of its own.
    void _retire() {
        _done = true;
        parent()->removeEventFilter(this);
        setParent(nullptr);
        deleteLater();
    }

    QWidget* _window;
    Calls _calls;
    bool _painted = false;
    bool _done = false;
};

} // namespace

void afterFirstFrame(QWidget* window, std::function<void()> then, std::chrono::milliseconds latest) {
    _FirstFrame& waiter = _FirstFrame::of(window);
    const auto call = waiter.add(std::move(then));
    if (latest != std::chrono::milliseconds::max()) {
        QTimer::singleShot(latest, &waiter, [waiter = &waiter, call] { waiter->runEarly(call); });
    }
}

} // namespace zuvo::platform::ui
