// CompletionSource<T>: a task completed by hand. GetTask() may be called any number of times; each
// task finishes when SetResult (or SetException) is called, and the coroutines awaiting those tasks
// resume inside that call, in the order they started waiting. A source that is never completed
// leaves its tasks waiting (until ResetForTests destroys them). Completing twice is misuse:
// SetResult/SetException throw ZemraException, the Try forms return false. Copies of a source
// share its one completion (pass it by value into the code that completes it). Main thread only.
#pragma once

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/tasks/task.h"

#include <memory>
#include <optional>
#include <vector>

namespace zemra {

namespace detail {
struct CompletionWaiterBase {
    Suspension suspension;
};
} // namespace detail

template <typename T = void> class CompletionSource {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr exception;
        bool done = false;
        std::vector<detail::CompletionWaiterBase *> waiters;
    };

    class Awaiter : public detail::CompletionWaiterBase {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : _state(std::move(state)) {}
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        ~Awaiter() { std::erase(_state->waiters, this); }
        bool await_ready() const noexcept { return _state->done; }
        template <typename P> void await_suspend(std::coroutine_handle<P> h) {
            suspension = detail::Suspension::Of(h);
            _state->waiters.push_back(this);
        }
        T await_resume() const {
            if (_state->exception) std::rethrow_exception(_state->exception);
            if constexpr (!std::is_void_v<T>) return *_state->value;
        }

    private:
        std::shared_ptr<State> _state;
    };

    static Task<T> Wait(std::shared_ptr<State> state) {
        if constexpr (std::is_void_v<T>)
            co_await Awaiter(std::move(state));
        else
            co_return co_await Awaiter(std::move(state));
    }

public:
    CompletionSource() : _state(std::make_shared<State>()) {}

    Task<T> GetTask() const { return Wait(_state); }
    bool IsCompleted() const { return _state->done; }

    template <typename U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        if (_state->done) return false;
        _state->value.emplace(std::move(value));
        Finish();
        return true;
    }
    template <typename U = T>
    requires std::is_void_v<U>
    bool TrySetResult() {
        if (_state->done) return false;
        _state->value.emplace(true);
        Finish();
        return true;
    }
    template <typename... A> void SetResult(A &&...value) {
        if (!TrySetResult(std::forward<A>(value)...)) throw ZemraException("CompletionSource already completed");
    }

    bool TrySetException(std::exception_ptr e) {
        if (_state->done) return false;
        _state->exception = std::move(e);
        Finish();
        return true;
    }
    void SetException(std::exception_ptr e) {
        if (!TrySetException(std::move(e))) throw ZemraException("CompletionSource already completed");
    }

private:
    void Finish() {
        auto state = _state; // a resumed coroutine may destroy this source
        state->done = true;
        // A resumed coroutine may destroy other waiters: they leave the list themselves.
        while (!state->waiters.empty()) {
            detail::CompletionWaiterBase *w = state->waiters.front();
            state->waiters.erase(state->waiters.begin());
            w->suspension.Resume();
        }
    }

    std::shared_ptr<State> _state;
};

} // namespace zemra
