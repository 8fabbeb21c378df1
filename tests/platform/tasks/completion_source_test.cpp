/*
 * Exercises a task that is finished by hand: GetTask gives a task out, and SetResult, TrySetResult
 * or SetException finishes it. Waiting coroutines resume inside the completing call, so these
 * tests step no frames. The first completion wins, and a routine that was stopped beforehand is
 * left alone.
 */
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
    // Each call runs at once up to its co_await, so a waits before b does. Every waiter calls
    // GetTask for itself, as one task takes only one awaiter.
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
    // TrySetResult reports a repeat by returning false, SetResult by throwing; either way the
    // first value, 1, stays.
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
    // Destroying the owner stops its routine while it is suspended. The source can still be
    // completed afterwards, but nothing is left to resume.
    Engine::DestroyImmediate(owner->Object());
    EXPECT_TRUE(source.TrySetResult(5));
    EXPECT_FALSE(resumed);
}

} // namespace
} // namespace zemra
