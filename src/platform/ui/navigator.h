#pragma once

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "platform/async/completion.h"

#include <QCoroTask>
#endif
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QStackedLayout;

namespace zuvo::platform::ui {

class Screen;

/// A stack of routes, one screen each; only the top one is visible. A removed route is marked
/// gone at once (its open dialogs are dismissed) and deleted on a later turn of the event loop,
/// so nothing is ever deleted while one of its own handlers runs.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    /// Puts `page` on top; the navigator takes it.
    void push(Screen* page);
    /// Puts `page` on top and completes with what its pop gives (a null variant when it is
    /// removed any other way).
    QCoro::Task<QVariant> pushForResult(Screen* page);
    /// Puts `page` in place of the top route.
    void replace(Screen* page);
    /// Removes every route and makes `page` the only one.
    void removeAllAndPush(Screen* page);
    /// Removes the top route, answering `result` to its pushForResult; nothing when only one is left.
    void pop(QVariant result = {});
    bool canPop() const;

    /// Removes every route (used when the tree is torn down).
    void clear();

    int depth() const;
    Screen* top() const;
    std::vector<Screen*> routes() const;

    /// The navigator around `widget` (dialogs included, through their parent); null when none.
    static Navigator* of(const QWidget* widget);

signals:
    void routesChanged();

private:
    struct Route {
        QPointer<Screen> page;
        std::shared_ptr<async::Completion<QVariant>> result;
        /// The control that had the focus when a route was pushed over this one; it has it
        /// back when that route is popped.
        QPointer<QWidget> focusWhenCovered;
    };

    void _add(Screen* page, std::shared_ptr<async::Completion<QVariant>> result = nullptr);
    void _remove(Route route, QVariant result = {});

    QStackedLayout* _stack;
    std::vector<Route> _routes;
};

/// A process-wide handle on one navigator (the root one), usable before and after it exists.
class NavigatorKey {
public:
    Navigator* navigator() const { return _navigator.data(); }
    void attach(Navigator* navigator) { _navigator = navigator; }

private:
    QPointer<Navigator> _navigator;
};

} // namespace zuvo::platform::ui
