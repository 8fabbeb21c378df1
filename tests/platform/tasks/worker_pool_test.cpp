/*
 * Checks the two halves of a pool job: the work runs on a worker thread, and its completion is
 * called on the main thread by a later Engine::Step. WaitIdle waits only for the work, so tests
 * call it first and then step a frame to get the completions. An exception from the work travels
 * to the completion as an exception_ptr, which is null on success.
 */
#include "zemra/platform/tasks/worker_pool.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zemra {
namespace {

TEST(WorkerPoolTest, CompletionArrivesOnTheNextFrameNeverInsideRun) {
    std::atomic<std::thread::id> ranOn{};
    bool done = false;
    // Starts out non-null, so the null check at the end proves that the completion really passed a
    // null pointer.
    std::exception_ptr seen = std::make_exception_ptr(0);
    WorkerPool::Run([&] { ranOn = std::this_thread::get_id(); },
                    [&](std::exception_ptr e) {
                        done = true;
                        seen = e;
                    });
    // A job counts as in flight until its completion is delivered, so this is 1 even if the worker
    // has already finished.
    EXPECT_EQ(WorkerPool::InFlight(), 1u);
    WorkerPool::WaitIdle();
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());
    EXPECT_FALSE(done); // finished, but only a frame delivers it
    Engine::Step(1.0f / 60);
    EXPECT_TRUE(done);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(WorkerPool::InFlight(), 0u);
}

TEST(WorkerPoolTest, ExceptionOfTheWorkReachesItsCompletion) {
    std::string message;
    WorkerPool::Run([] { throw ZemraException("disk gone"); },
                    [&](std::exception_ptr e) {
                        try {
                            std::rethrow_exception(e);
                        } catch (const std::exception &ex) {
                            message = ex.what();
                        }
                    });
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(message, "disk gone");
}

TEST(WorkerPoolTest, WorkQueuedWhileDeliveringWaitsForALaterFrame) {
    int frameOfSecond = -1, frame = 0;
    WorkerPool::Run([] {}, [&](std::exception_ptr) {
        // The first completion is delivered in frame 1 and queues this job, whose work ends during
        // that same delivery. Its own completion must still wait for the next step, so
        // frameOfSecond is 2. Otherwise a job that requeues itself could keep one frame busy
        // forever.
        WorkerPool::Run([] {}, [&](std::exception_ptr) { frameOfSecond = frame; });
        WorkerPool::WaitIdle(); // finished before this frame's delivery ends
    });
    for (frame = 1; frame <= 3; ++frame) {
        WorkerPool::WaitIdle();
        Engine::Step(1.0f / 60);
    }
    EXPECT_EQ(frameOfSecond, 2);
}

TEST(WorkerPoolTest, AThrowingCompletionIsLoggedAndTheOthersStillArrive) {
    LogCapture log;
    WorkerPool::SetThreadCount(1); // one worker: completions in queuing order
    std::vector<int> delivered;
    WorkerPool::Run([] {}, [&](std::exception_ptr) {
        delivered.push_back(1);
        throw ZemraException("listener broke");
    });
    WorkerPool::Run([] {}, [&](std::exception_ptr) { delivered.push_back(2); });
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "listener broke"));
    // The second step allows the remaining completion to arrive a frame after the one that threw;
    // the test fixes only the order and that none is lost.
    Engine::Step(1.0f / 60);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

TEST(WorkerPoolTest, JobsRunSideBySide) {
    WorkerPool::SetThreadCount(4);
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0, met = 0;
    for (int i = 0; i < 4; ++i) {
        WorkerPool::Run([&] {
            // Waiting on the condition variable releases the mutex, which lets the other jobs in
            // to raise the count. With fewer than four threads the wait times out and met stays
            // below 4, so the test fails instead of hanging.
            std::unique_lock lock(mutex);
            ++arrived;
            cv.notify_all();
            // Each job waits for all four: only possible when four run at once.
            if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 4; })) ++met;
        });
    }
    // The jobs hold references to this function's locals, so they must be finished before it
    // returns.
    WorkerPool::WaitIdle();
    EXPECT_EQ(met, 4);
    EXPECT_EQ(WorkerPool::ThreadCount(), 4);
}

TEST(WorkerPoolTest, ResetLetsWorkFinishAndDropsItsCompletions) {
    std::atomic<int> ran = 0;
    bool delivered = false;
    for (int i = 0; i < 50; ++i) WorkerPool::Run([&] { ++ran; }, [&](std::exception_ptr) { delivered = true; });
    // The reset blocks until all 50 jobs have run, then discards their completions, so the step
    // that follows has nothing to deliver.
    ResetForTests();
    EXPECT_EQ(ran.load(), 50);
    Engine::Step(1.0f / 60);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(WorkerPool::InFlight(), 0u);
}

TEST(WorkerPoolTest, Misuse) {
    EXPECT_THROW(WorkerPool::SetThreadCount(0), ZemraException);
    EXPECT_THROW(WorkerPool::Run(nullptr), ZemraException);
}

TEST(WorkerPoolTest, WaitForCompletionReportsAFinishedJob) {
    EXPECT_FALSE(WorkerPool::WaitForCompletion(0));
    WorkerPool::Run([] {});
    // Returns true once the job's work has finished, with no frame stepped; the call above, with
    // nothing queued, returns false.
    EXPECT_TRUE(WorkerPool::WaitForCompletion(10000));
}

} // namespace
} // namespace zemra
