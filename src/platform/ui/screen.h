#pragma once

#include "platform/ui/app_scope.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

class QLayout;

namespace zuvo::platform::ui {

class Navigator;
class Screen;

/// Held across a co_await: tells whether the screen is still part of the tree. It never touches
/// a deleted screen, so a continuation checks it before anything else.
class ShownGuard {
public:
    explicit ShownGuard(const Screen* screen);
    bool operator()() const;
    explicit operator bool() const { return (*this)(); }

private:
    QPointer<const Screen> _screen;
};

/// One page of the wallet (or a part of a page that keeps its own state). It is "shown" from its
/// creation until it is removed from the tree; removal marks it gone at once and deletes it
/// later, so a coroutine that resumes after the removal finds it gone and stops.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    /// Builds the screen's widgets once it sits in a tree with an app scope (the navigator and
    /// slots call it when they take a screen; a parent change does too). Idempotent.
    void ensureBuilt();
    bool isBuilt() const { return _built; }

    /// False once the screen (or a screen around it) was removed.
    bool isShown() const;
    ShownGuard shownGuard() const { return ShownGuard(this); }

    /// Marks this screen and every screen inside it gone and dismisses their open dialogs.
    void markGone();
    /// Takes the screen out of `layout` for good: marks it gone, hides it and deletes it on a
    /// later turn of the event loop.
    void removeFrom(QLayout* layout);

    /// Runs `callback` once after the screen was first put on screen (at once on the next turn
    /// of the event loop when that already happened), unless it is gone by then.
    void afterFirstFrame(std::function<void()> callback);

    /// Gives `field` the keyboard focus once the screen is first on screen, so that what the
    /// user types goes into it at once; unless a text field of this screen has the focus by
    /// then, or the field is hidden or disabled.
    void focusOnOpen(QWidget* field);

    /// Re-renders on the next turn of the event loop; several requests before then give one update.
    void scheduleRender();

    /// An app-wide object, without observing it.
    template <class T>
    T& lookup() const {
        return AppScope::of(this).get<T>();
    }

    /// An app-wide object, observed: every `changed` notification schedules a re-render.
    template <class T>
    T& watch() {
        T& object = lookup<T>();
        if (_watched.insert(static_cast<const void*>(&object)).second) {
            connect(&object, &T::changed, this, &Screen::scheduleRender);
        }
        return object;
    }

    /// The navigator this screen sits in; a StateError when there is none.
    Navigator& navigator() const;

    /// A transient message at the foot of the window.
    void showSnackBar(const QString& text) const;

signals:
    /// The screen was removed from the tree.
    void gone();

protected:
    /// Makes the widgets and looks up (or watches) the app-wide objects; called once, when the
    /// screen first sits below an app scope. Constructors only keep their arguments.
    virtual void build() {}
    /// Brings the widgets up to date with the state; called by scheduleRender.
    virtual void render() {}
    /// Called once when the screen is marked gone (before its dialogs are dismissed).
    virtual void onGone() {}

    bool event(QEvent* event) override;

private:
    void _flushAfterFrame();

    bool _built = false;
    bool _gone = false;
    bool _framed = false;
    bool _renderQueued = false;
    std::vector<std::function<void()>> _afterFrame;
    std::set<const void*> _watched;
};

} // namespace zuvo::platform::ui
