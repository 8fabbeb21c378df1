#include "zemra/platform/tasks/completion_source.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/tasks/when_all.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(CompletionSourceTest, AwaitersResumeInsideSetResultInOrder) {
    CompletionSource<std::string> source;
    std::vector<std::string> journal;
    auto waiter = [&](std::string name) -> Task<> {
        std::string value = co_await source.GetTask();
        journal.push_back(name + ":" + value);
    };
    Task<> a = waiter("a"), b = waiter("b");
    EXPECT_TRUE(journal.empty());
    source.SetResult("done");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:done", "b:done"}));
    // A task taken after completion is finished already.
    Task<std::string> late = source.GetTask();
    EXPECT_EQ(late.Result(), "done");
}

TEST(CompletionSourceTest, CompletingTwiceIsMisuse) {
    CompletionSource<int> source;
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_THROW(source.SetResult(3), ZemraException);
    EXPECT_EQ(source.GetTask().Result(), 1);
    CompletionSource<> plain;
    plain.SetResult();
    EXPECT_TRUE(plain.GetTask().IsCompleted());
}

TEST(CompletionSourceTest, SetExceptionFailsTheAwaiters) {
    CompletionSource<int> source;
    Task<int> t = source.GetTask();
    source.SetException(std::make_exception_ptr(ZemraException("load failed")));
    EXPECT_THROW(t.Result(), ZemraException);
}

TEST(CompletionSourceTest, AWaiterWhoseRoutineStoppedIsNotResumed) {
    CompletionSource<int> source;
    bool resumed = false;
    auto *owner = SceneObject::Create("Owner")->AddBehaviour<Behaviour>();
    owner->StartRoutine([](CompletionSource<int> s, bool *flag) -> Task<> {
        co_await s.GetTask();
        *flag = true;
    }(source, &resumed));
    Engine::DestroyImmediate(owner->Object());
    EXPECT_TRUE(source.TrySetResult(5));
    EXPECT_FALSE(resumed);
}

TEST(WhenAllTest, FinishesWhenEveryTaskHasWithResultsInOrder) {
    CompletionSource<int> first, second;
    std::vector<Task<int>> tasks;
    tasks.push_back(first.GetTask());
    tasks.push_back(second.GetTask());
    Task<std::vector<int>> all = WhenAll(std::move(tasks));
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
    b.SetException(std::make_exception_ptr(std::runtime_error("b failed")));
    a.SetException(std::make_exception_ptr(std::logic_error("a failed")));
    EXPECT_FALSE(all.IsCompleted());
    c.SetResult();
    EXPECT_THROW(all.Result(), std::logic_error);
}

TEST(WhenAllTest, AnEmptyListIsFinishedAtOnce) { EXPECT_TRUE(WhenAll(std::vector<Task<>>{}).IsCompleted()); }

} // namespace
} // namespace zemra
