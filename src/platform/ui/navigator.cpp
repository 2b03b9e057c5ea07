/*
 * Keeps a vector of routes in step with a stacked layout, the last route being the page on screen.
 * Pages enter through _add, which notes the focus, builds the page and makes it current, and leave
 * through _remove, which retires the page and completes its result. The public operations change
 * the vector first, so a caller that resumes on a result finds the stack already changed.
 */
#include "platform/ui/navigator.h"

#include "platform/ui/screen.h"

#include <QStackedLayout>

namespace zuvo::platform::ui {

Navigator::Navigator(QWidget* parent) : QWidget(parent), _stack(new QStackedLayout(this)) {
    _stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    clear();
}

void Navigator::push(Screen* page) {
    _add(page);
    emit routesChanged();
}

// The coroutine and the route share the completion, so it outlives the route that _remove drops.
QCoro::Task<QVariant> Navigator::pushForResult(Screen* page) {
    auto result = std::make_shared<async::Completion<QVariant>>();
    _add(page, result);
    emit routesChanged();
    co_return co_await *result;
}

// The old route leaves the vector first, so _add does not overwrite the focus noted for the page
// below. It is retired only once the new page is current, so the layout never falls back to the
// page beneath.
void Navigator::replace(Screen* page) {
    std::vector<Route> old;
    if (!_routes.empty()) {
        old.push_back(std::move(_routes.back()));
        _routes.pop_back();
    }
    _add(page);
    for (auto& route : old) _remove(std::move(route));
    emit routesChanged();
}

void Navigator::removeAllAndPush(Screen* page) {
    auto old = std::move(_routes);
    _routes.clear();
    _add(page);
    for (auto it = old.rbegin(); it != old.rend(); ++it) _remove(std::move(*it));
    emit routesChanged();
}

void Navigator::pop(QVariant result) {
    if (!canPop()) return;
    auto route = std::move(_routes.back());
    _routes.pop_back();
    if (Screen* below = top()) {
        _stack->setCurrentWidget(below);
        // Back where the person left the page: on the control that opened the popped route
        // (a scroll column brings it into view, wherever the page was scrolled meanwhile).
        QWidget* control = _routes.back().focusWhenCovered.data();
        // Checked after the page is current again, because a control on a covered page does not
        // count as visible. The control may also have been deleted, moved or disabled meanwhile.
        if (control && below->isAncestorOf(control) && control->isVisible() && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
        }
    }
    _remove(std::move(route), std::move(result));
    emit routesChanged();
}

bool Navigator::canPop() const {
    return _routes.size() > 1;
}

void Navigator::clear() {
    auto old = std::move(_routes);
    _routes.clear();
    for (auto it = old.rbegin(); it != old.rend(); ++it) _remove(std::move(*it));
}

int Navigator::depth() const {
    return static_cast<int>(_routes.size());
}

Screen* Navigator::top() const {
    return _routes.empty() ? nullptr : _routes.back().page.data();
}

std::vector<Screen*> Navigator::routes() const {
    std::vector<Screen*> pages;
    for (const auto& route : _routes) pages.push_back(route.page.data());
    return pages;
}

Navigator* Navigator::of(const QWidget* widget) {
    // The search starts at the parent, so a navigator passed in finds the one around it, not
    // itself.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return nav;
    }
    return nullptr;
}

void Navigator::_add(Screen* page, std::shared_ptr<async::Completion<QVariant>> result) {
    if (!_routes.empty() && _routes.back().page) {
        // Read before the new page becomes current, since hiding the covered page takes the focus
        // off its control.
        QWidget* focused = window()->focusWidget();
        if (focused && _routes.back().page->isAncestorOf(focused)) _routes.back().focusWhenCovered = focused;
    }
    _routes.push_back(Route{page, std::move(result), nullptr});
    _stack->addWidget(page);
    // Adding the page can already build it through its parent change; this covers a page whose
    // parent stayed the same.
    page->ensureBuilt();
    _stack->setCurrentWidget(page);
}

void Navigator::_remove(Route route, QVariant result) {
    if (Screen* page = route.page.data()) page->removeFrom(_stack);
    // Completed even when the page has already been deleted, so no pushForResult is left waiting.
    if (route.result) route.result->setValue(std::move(result));
}

} // namespace zuvo::platform::ui
