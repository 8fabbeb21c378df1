// Task<T>: an awaitable coroutine on the main thread that starts at once, carries its result or
// exception to its awaiter, and logs an exception nobody observes. The rules are documented above
// the class; every suspended task is destroyed by ResetForTests.
#pragma once

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/tasks/detail/promise_base.h"

#include <coroutine>
#include <optional>
#include <utility>

namespace zemra {

// The task layer keeps no log: an exception that no awaiter observes goes to this sink, which the
// engine installs (its log console) when the library loads. Without one it is dropped.
using UnobservedExceptionSink = void (*)(const std::exception_ptr &);
void SetUnobservedExceptionSink(UnobservedExceptionSink sink);

template <typename T = void> class Task;

namespace detail {

template <typename T> class TaskPromise;

template <typename T> struct TaskPromiseResult : PromiseBase {
    std::optional<T> value;
    template <typename U> void return_value(U &&v) { value.emplace(std::forward<U>(v)); }
};
template <> struct TaskPromiseResult<void> : PromiseBase {
    void return_void() {}
};

template <typename T> class TaskPromise : public TaskPromiseResult<T> {
public:
    TaskPromise() { this->frameAddress = std::coroutine_handle<TaskPromise>::from_promise(*this).address(); }
    Task<T> get_return_object() noexcept;
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { this->exception = std::current_exception(); }
};

} // namespace detail

// Task<T>: an awaitable coroutine on the main thread. A task starts at once and runs synchronously up
// to its first wait; `co_await task` resumes the awaiter as soon as the task finishes (inside the
// same call that finished it) and hands over its result, or rethrows its exception. Dropping a
// Task, or calling Forget(), detaches it: it runs on, and an exception it ends with is logged to the
// log console as an exception entry (never lost silently), as is the exception of a finished task
// that nobody read. One coroutine at a time may await a task (a second one gets ZemraException).
// Every suspended task is destroyed by ResetForTests. Main thread only.
template <typename T> class Task final : private detail::FrameOwner {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task &&other) noexcept : _handle(std::exchange(other._handle, {})) {
        if (_handle) _handle.promise().owner = this;
    }
    Task &operator=(Task &&other) noexcept {
        if (this != &other) {
            Forget();
            _handle = std::exchange(other._handle, {});
            if (_handle) _handle.promise().owner = this;
        }
        return *this;
    }
    ~Task() { Forget(); }

    // False for a default-constructed, forgotten or moved-from task (and one a reset discarded).
    bool Valid() const { return static_cast<bool>(_handle); }
    bool IsCompleted() const { return _handle && _handle.promise().done; }
    bool IsFaulted() const { return IsCompleted() && _handle.promise().exception; }
    // The exception the task ended with (null if none or not finished); reading it counts as observing it.
    std::exception_ptr Exception() const {
        if (!_handle) return nullptr;
        _handle.promise().exceptionObserved = true;
        return _handle.promise().exception;
    }

    // The result of a finished task; rethrows its exception. Misuse (not finished, no task) throws.
    decltype(auto) Result() const & {
        CheckFinished();
        return Take<false>();
    }
    decltype(auto) Result() && {
        CheckFinished();
        return Take<true>();
    }

    // Detaches the task: it runs on by itself; a finished one is freed (logging an unread exception).
    void Forget() noexcept {
        if (!_handle) return;
        auto &p = _handle.promise();
        if (p.done) {
            if (p.exception && !p.exceptionObserved) detail::LogUnobservedException(p.exception);
            _handle.destroy();
        } else {
            p.owner = nullptr;
            p.continuation = {};
            p.continuationPromise = nullptr;
        }
        _handle = {};
    }

    // Hands the frame over to another owner (behaviour routines). The task is empty afterwards.
    detail::PromiseBase *TakeFrame() noexcept {
        if (!_handle) return nullptr;
        detail::PromiseBase *p = &_handle.promise();
        p->owner = nullptr;
        _handle = {};
        return p;
    }

    template <bool Move> class Awaiter {
    public:
        explicit Awaiter(Task &task) : _task(task) {}
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        ~Awaiter() {
            // The awaiting frame was destroyed while it waited: the task must not resume it.
            if (_suspended && _task._handle && _task._handle.promise().continuation == _awaiting)
                _task._handle.promise().continuation = {};
        }
        bool await_ready() const noexcept { return !_task._handle || _task._handle.promise().done; }
        // One coroutine at a time may wait for a task; a second waiter is refused (it would never resume).
        template <typename P> void await_suspend(std::coroutine_handle<P> h) {
            if (_task._handle.promise().continuation)
                throw ZemraException("Task is already awaited by another coroutine");
            auto s = detail::Suspension::Of(h);
            _awaiting = s.handle;
            _suspended = true;
            _task._handle.promise().continuation = s.handle;
            _task._handle.promise().continuationPromise = s.promise;
        }
        decltype(auto) await_resume() {
            if (!_task._handle) throw ZemraException("Awaited a task that was discarded");
            return _task.template Take<Move>();
        }

    private:
        Task &_task;
        std::coroutine_handle<> _awaiting;
        bool _suspended = false;
    };

    Awaiter<false> operator co_await() &noexcept { return Awaiter<false>(*this); }
    Awaiter<true> operator co_await() &&noexcept { return Awaiter<true>(*this); }

private:
    friend promise_type;
    explicit Task(Handle h) : _handle(h) { _handle.promise().owner = this; }

    void FrameFinished(detail::PromiseBase &) override {}
    void FrameDiscarded() override { _handle = {}; }

    void CheckFinished() const {
        if (!_handle) throw ZemraException("Task has no coroutine (default, forgotten or moved from)");
        if (!_handle.promise().done) throw ZemraException("Task result read before the task finished");
    }

    template <bool Move> decltype(auto) Take() const {
        auto &p = _handle.promise();
        p.exceptionObserved = true;
        if (p.exception) std::rethrow_exception(p.exception);
        if constexpr (std::is_void_v<T>)
            return;
        else if constexpr (Move)
            return T(std::move(*p.value));
        else
            return T(*p.value);
    }

    Handle _handle;
};

namespace detail {
template <typename T> Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}
} // namespace detail

// A task that has already finished with this value.
template <typename T> Task<std::decay_t<T>> FromResult(T value) { co_return std::move(value); }
inline Task<> CompletedTask() { co_return; }

} // namespace zemra
