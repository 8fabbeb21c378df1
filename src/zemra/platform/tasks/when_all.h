// WhenAll: one task that finishes when every given task has finished (they all run already: tasks
// start at once). Results keep the order of the input. When some tasks fail, WhenAll still waits
// for all of them and then rethrows the first failure in input order. Main thread only.
#pragma once

#include "zemra/platform/tasks/task.h"

#include <vector>

namespace zemra {

inline Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    for (auto &t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

template <typename T> Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::exception_ptr first;
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto &t : tasks) {
        try {
            results.push_back(co_await std::move(t));
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return results;
}

} // namespace zemra
