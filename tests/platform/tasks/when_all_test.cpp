/*
 * Checks that WhenAll joins a list of tasks into one, which finishes only when the last of them
 * has. Results and failures follow the order of the list, not the order of completion.
 */
#include "zemra/platform/tasks/when_all.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/tasks/completion_source.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(WhenAllTest, FinishesWhenEveryTaskHasWithResultsInOrder) {
    CompletionSource<int> first, second;
    std::vector<Task<int>> tasks;
    tasks.push_back(first.GetTask());
    tasks.push_back(second.GetTask());
    Task<std::vector<int>> all = WhenAll(std::move(tasks));
    // Completed in reverse on purpose: 2 arrives before 1, yet the result must read 1, 2.
    second.SetResult(2);
    EXPECT_FALSE(all.IsCompleted());
    first.SetResult(1);
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2}));
}

TEST(WhenAllTest, WaitsForAllThenRethrowsTheFirstFailure) {
    CompletionSource<> a, b, c;
    std::vector<Task<>> tasks;
    tasks.push_back(a.GetTask());
    tasks.push_back(b.GetTask());
    tasks.push_back(c.GetTask());
    Task<> all = WhenAll(std::move(tasks));
    // b fails earlier in time, but a stands earlier in the list, so a's logic_error is the one
    // rethrown. Even two failures do not end the wait while c is open.
    b.SetException(std::make_exception_ptr(std::runtime_error("b failed")));
    a.SetException(std::make_exception_ptr(std::logic_error("a failed")));
    EXPECT_FALSE(all.IsCompleted());
    c.SetResult();
    EXPECT_THROW(all.Result(), std::logic_error);
}

TEST(WhenAllTest, AnEmptyListIsFinishedAtOnce) { EXPECT_TRUE(WhenAll(std::vector<Task<>>{}).IsCompleted()); }

} // namespace
} // namespace zemra
