#pragma once

#include "platform/errors/errors.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

class QWidget;

namespace zuvo::platform::ui {

/// The app-wide objects of one screen tree, looked up by type. The scope owns what it is given
/// and destroys it in the reverse order of registration. An object registered lazily is made at
/// its first lookup.
class AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject* parent = nullptr);
    ~AppScope() override;

    template <class T>
    T& provide(std::unique_ptr<T> object) {
        T* raw = object.get();
        _add(typeid(T), std::shared_ptr<void>(std::move(object)), {});
        return *raw;
    }

    template <class T>
    void provideLazy(std::function<std::unique_ptr<T>()> make) {
        _add(typeid(T), nullptr, [make = std::move(make)]() -> std::shared_ptr<void> { return make(); });
    }

    /// The object of type T; a StateError when none is registered.
    template <class T>
    T& get() {
        if (T* found = find<T>()) return *found;
        throw errors::StateError(std::string("No ") + typeid(T).name() + " in the app scope");
    }

    /// The object of type T, made now if it was registered lazily; null when none is registered.
    template <class T>
    T* find() {
        return static_cast<T*>(_lookup(typeid(T)));
    }

    /// Whether T is registered and already made.
    template <class T>
    bool isMade() const {
        return _isMade(typeid(T));
    }

    /// The scope of the nearest ancestor (the widget itself included) that holds one; a
    /// StateError when there is none.
    static AppScope& of(const QWidget* widget);
    static AppScope* find(const QWidget* widget);

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> make;
    };

    void _add(std::type_index type, std::shared_ptr<void> object, std::function<std::shared_ptr<void>()> make);
    void* _lookup(std::type_index type);
    bool _isMade(std::type_index type) const;

    std::vector<Entry> _entries;
};

} // namespace zuvo::platform::ui
