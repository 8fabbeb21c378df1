/*
 * Covers the life of a coroutine task: it runs at once up to its first wait, resumes inside
 * Engine::Step, and passes its result or exception to its awaiter. Dropping the Task object does
 * not stop the coroutine, and an exception nobody read goes to the log. Only a reset destroys
 * coroutines that are still suspended.
 */
#include "zemra/platform/tasks/task.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/tasks/completion_source.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

Task<int> Answer() { co_return 42; }

Task<int> AnswerNextFrame(std::vector<std::string> *journal) {
    journal->push_back("before wait");
    co_await NextFrame();
    journal->push_back("after wait");
    co_return 7;
}

// Waiting a frame first makes the throw happen inside Engine::Step, when the caller already holds,
// or has dropped, the task.
Task<int> Fails() {
    co_await NextFrame();
    throw ZemraException("failed on purpose");
}

TEST(TaskTest, RunsSynchronouslyUpToItsFirstWait) {
    std::vector<std::string> journal;
    Task<int> t = AnswerNextFrame(&journal);
    EXPECT_EQ(journal, std::vector<std::string>{"before wait"});
    EXPECT_FALSE(t.IsCompleted());
    // Asking for the result too early throws; it does not block until the task is done.
    EXPECT_THROW(t.Result(), ZemraException);
    Engine::Step(0.016f);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 7);
}

TEST(TaskTest, AwaitingHandsOverTheResultInTheSameCallThatFinishedIt) {
    std::vector<std::string> journal;
    // Coroutine lambdas take what they use as parameters: captures die with the temporary lambda.
    auto outer = [](std::vector<std::string> *j) -> Task<int> {
        int inner = co_await AnswerNextFrame(j);
        j->push_back("outer resumed");
        // Answer never suspends, so awaiting it costs no further frame: one step yields 7 + 42 =
        // 49.
        co_return inner + co_await Answer();
    }(&journal);
    Engine::Step(0.016f);
    EXPECT_EQ(journal, (std::vector<std::string>{"before wait", "after wait", "outer resumed"}));
    EXPECT_EQ(outer.Result(), 49);
}

TEST(TaskTest, ExceptionsAreCarriedToTheAwaiter) {
    auto outer = []() -> Task<std::string> {
        try {
            co_await Fails();
        } catch (const ZemraException &e) {
            co_return std::string("caught: ") + e.what();
        }
        co_return "not thrown";
    }();
    Engine::Step(0.016f);
    EXPECT_EQ(outer.Result(), "caught: failed on purpose");
}

TEST(TaskTest, ASecondAwaiterIsRefused) {
    CompletionSource<int> source;
    Task<int> shared = source.GetTask();
    auto waitOn = [](Task<int> *t) -> Task<int> { co_return co_await *t; };
    Task<int> first = waitOn(&shared);
    Task<int> second = waitOn(&shared);
    // The refusal is thrown at the co_await inside the second coroutine, so it faults that
    // coroutine's own task. The first awaiter keeps its place and still receives 3.
    ASSERT_TRUE(second.IsFaulted());
    EXPECT_THROW(second.Result(), ZemraException);
    source.SetResult(3);
    EXPECT_EQ(first.Result(), 3);
}

TEST(TaskTest, ForgottenAndDroppedTasksLogTheirExceptions) {
    LogCapture log;
    // Forget gives the task up explicitly, while the block below lets its handle go out of scope.
    // Both coroutines are still suspended then, so both exceptions are logged only during the
    // step.
    Fails().Forget();
    { Task<int> dropped = Fails(); }
    Engine::Step(0.016f);
    EXPECT_EQ(log.Messages(LogLevel::Exception),
              (std::vector<std::string>{"ZemraException: failed on purpose", "ZemraException: failed on purpose"}));
}

TEST(TaskTest, AnExceptionThatWasReadIsNotLoggedAgain) {
    LogCapture log;
    {
        Task<int> t = Fails();
        Engine::Step(0.016f);
        EXPECT_TRUE(t.IsFaulted());
        // Exception() hands out the stored failure, after which destroying the task at the end of
        // this block must log nothing.
        EXPECT_NE(t.Exception(), nullptr);
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TaskTest, ADroppedTaskRunsOnToItsEnd) {
    bool finished = false;
    // The returned Task is a temporary that dies at the end of this statement, while the coroutine
    // is still waiting. The flag is passed as a parameter, so it is kept in the coroutine's own
    // frame.
    [](bool *done) -> Task<> {
        co_await NextFrame();
        *done = true;
    }(&finished);
    EXPECT_FALSE(finished);
    Engine::Step(0.016f);
    EXPECT_TRUE(finished);
}

TEST(TaskTest, ResetDestroysSuspendedTasks) {
    // A Probe lives inside a coroutine frame. Neither coroutine below can reach its end, one
    // waiting on a source that is never completed and one looping forever, so the destructor runs
    // only when the frame itself is destroyed.
    struct Probe {
        bool *destroyed;
        ~Probe() { *destroyed = true; }
    };
    bool destroyed = false;
    CompletionSource<int> never;
    Task<int> held = [](bool *flag, CompletionSource<int> source) -> Task<int> {
        Probe probe{flag};
        co_return co_await source.GetTask();
    }(&destroyed, never);
    [](bool *flag) -> Task<> {
        Probe probe{flag};
        for (;;) co_await NextFrame();
    }(&destroyed);
    ResetForTests();
    EXPECT_TRUE(destroyed);
    // The reset also invalidates handles that are still in scope, so held must not be asked for a
    // result afterwards.
    EXPECT_FALSE(held.Valid());
    EXPECT_EQ(FrameScheduler::WaitingCount(), 0u);
}

} // namespace
} // namespace zemra
