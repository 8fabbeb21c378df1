/*
 * Checks that RunOnWorkerAsync turns a function run on a worker into a task whose awaiter
 * continues on the main thread, with the value or the exception. Delivery needs stepped frames.
 */
#include "zemra/platform/tasks/worker_task.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

#include <thread>

namespace zemra {
namespace {

// Gives the worker a chance to finish, then steps a frame to deliver the outcome. The bound on the
// loop turns a stuck task into a failed expectation.
template <typename T> void StepUntilDone(const Task<T> &task) {
    for (int i = 0; i < 10000 && !task.IsCompleted(); ++i) {
        WorkerPool::WaitForCompletion(10);
        Engine::Step(1.0f / 60);
    }
}

TEST(WorkerTaskTest, ResultReachesTheAwaiterOnTheMainThread) {
    auto main = std::this_thread::get_id();
    std::thread::id resumedOn;
    // The coroutine reaches main and resumedOn through this lambda, so the lambda must stay alive
    // until the task is done.
    auto body = [&]() -> Task<int> {
        // Yields -1 on the main thread, so a result of 42 proves the work ran elsewhere.
        auto work = [main] { return std::this_thread::get_id() == main ? -1 : 42; };
        int value = co_await RunOnWorkerAsync(work);
        resumedOn = std::this_thread::get_id();
        co_return value;
    };
    Task<int> task = body();
    EXPECT_FALSE(task.IsCompleted());
    StepUntilDone(task);
    EXPECT_EQ(task.Result(), 42);
    EXPECT_EQ(resumedOn, main);
}

TEST(WorkerTaskTest, ExceptionIsRethrownInTheAwaiter) {
    auto work = []() -> std::string { throw ZemraException("sign-in failed"); };
    Task<std::string> task = RunOnWorkerAsync(work);
    StepUntilDone(task);
    EXPECT_THROW(task.Result(), ZemraException);

    bool ran = false;
    auto voidWork = [&ran] { ran = true; };
    Task<> plain = RunOnWorkerAsync(voidWork);
    StepUntilDone(plain);
    EXPECT_TRUE(plain.IsCompleted());
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace zemra
