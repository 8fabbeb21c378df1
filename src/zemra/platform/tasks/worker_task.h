// RunOnWorkerAsync: runs a function on the worker pool and hands its result (or exception) to
// the awaiting coroutine on the main thread, on a later frame. The function must not touch what
// the main thread owns; copy what it needs into it.
#pragma once

#include "zemra/platform/tasks/completion_source.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <memory>
#include <optional>
#include <type_traits>

namespace zemra {

template <typename F> Task<std::invoke_result_t<F &>> RunOnWorkerAsync(F fn) {
    using T = std::invoke_result_t<F &>;
    CompletionSource<T> source;
    if constexpr (std::is_void_v<T>) {
        WorkerPool::Run(std::move(fn), [source](std::exception_ptr error) mutable {
            if (error)
                source.SetException(error);
            else
                source.SetResult();
        });
    } else {
        auto result = std::make_shared<std::optional<T>>();
        WorkerPool::Run([fn = std::move(fn), result]() mutable { result->emplace(fn()); },
                        [source, result](std::exception_ptr error) mutable {
                            if (error)
                                source.SetException(error);
                            else
                                source.SetResult(std::move(**result));
                        });
    }
    return source.GetTask();
}

} // namespace zemra
