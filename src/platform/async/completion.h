#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace zuvo::platform::async {

/// Stand-in for "no value" so that void results travel like any other.
struct Unit {};

template <class T>
using ValueOf = std::conditional_t<std::is_void_v<T>, Unit, T>;

/// A one-shot result that any number of coroutines can await. The first value or error set
/// wins; later ones are ignored. Waiters resume in the order they started waiting.
template <class T>
class Completion {
public:
    using Value = ValueOf<T>;

    bool isSet() const noexcept { return _state.index() != 0; }

    void setValue(Value value = {}) {
        if (isSet()) return;
        _state.template emplace<1>(std::move(value));
        _resumeAll();
    }

    void setError(std::exception_ptr error) {
        if (isSet()) return;
        _state.template emplace<2>(std::move(error));
        _resumeAll();
    }

    struct Awaiter {
        Completion& completion;
        bool await_ready() const noexcept { return completion.isSet(); }
        void await_suspend(std::coroutine_handle<> waiting) { completion._waiters.push_back(waiting); }
        T await_resume() const {
            if (completion._state.index() == 2) std::rethrow_exception(std::get<2>(completion._state));
            if constexpr (!std::is_void_v<T>) return std::get<1>(completion._state);
        }
    };

    Awaiter operator co_await() noexcept { return Awaiter{*this}; }

    /// Like awaiting the completion, but the value is moved out to the waiter: for a
    /// completion with one waiter, whose value may be large.
    struct Taker {
        Completion& completion;
        bool await_ready() const noexcept { return completion.isSet(); }
        void await_suspend(std::coroutine_handle<> waiting) { completion._waiters.push_back(waiting); }
        T await_resume() {
            if (completion._state.index() == 2) std::rethrow_exception(std::get<2>(completion._state));
            if constexpr (!std::is_void_v<T>) return std::move(std::get<1>(completion._state));
        }
    };

    Taker take() noexcept { return Taker{*this}; }

private:
    void _resumeAll() {
        auto waiters = std::move(_waiters);
        _waiters.clear();
        for (auto w : waiters) w.resume();
    }

    std::variant<std::monostate, Value, std::exception_ptr> _state;
    std::vector<std::coroutine_handle<>> _waiters;
};

} // namespace zuvo::platform::async
