/*
 * Keeps one entry per type in a list whose order is the order of first registration, and finds the
 * scope itself by walking up the widget tree. A lazily registered object keeps the place of its
 * registration, however late it is made.
 */
#include "platform/ui/app_scope.h"

#include <QWidget>

namespace zuvo::platform::ui {

AppScope::AppScope(QObject* parent) : QObject(parent) {}

AppScope::~AppScope() {
    while (!_entries.empty()) {
        auto object = std::move(_entries.back().object);
        // Taken off the list before it is destroyed, so a lookup from its destructor finds the
        // earlier objects but not itself.
        _entries.pop_back();
        object.reset();
    }
}

void AppScope::_add(std::type_index type, std::shared_ptr<void> object, std::function<std::shared_ptr<void>()> make) {
    for (auto& entry : _entries) {
        if (entry.type == type) {
            // Registering a type again drops the old object here, so references to it end; the new
            // one inherits its place in the destruction order.
            entry.object = std::move(object);
            entry.make = std::move(make);
            return;
        }
    }
    _entries.push_back(Entry{type, std::move(object), std::move(make)});
}

void* AppScope::_lookup(std::type_index type) {
    for (auto& entry : _entries) {
        if (entry.type != type) continue;
        if (!entry.object && entry.make) {
            auto make = std::move(entry.make);
            entry.make = nullptr;
            entry.object = make();
        }
        return entry.object.get();
    }
    return nullptr;
}

bool AppScope::_isMade(std::type_index type) const {
    for (const auto& entry : _entries) {
        if (entry.type == type) return entry.object != nullptr;
    }
    return false;
}

AppScope* AppScope::find(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Direct children only: a deeper search could return the scope of some other branch below
        // this ancestor.
        if (auto* scope = w->findChild<AppScope*>(QString(), Qt::FindDirectChildrenOnly)) return scope;
    }
    return nullptr;
}

AppScope& AppScope::of(const QWidget* widget) {
    if (auto* scope = find(widget)) return *scope;
    throw errors::StateError("No app scope above this widget");
}

} // namespace zuvo::platform::ui
