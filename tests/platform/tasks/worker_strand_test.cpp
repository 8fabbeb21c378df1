#include "zemra/platform/tasks/worker_strand.h"

#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace zemra {
namespace {

TEST(WorkerStrandTest, PiecesRunOneAtATimeInPostingOrder) {
    WorkerPool::SetThreadCount(4);
    WorkerStrand strand;
    std::vector<int> order; // unguarded on purpose: the strand serialises the pieces
    std::vector<int> completions;
    for (int i = 0; i < 500; ++i)
        strand.Post([&order, i] { order.push_back(i); },
                    [&completions, i](std::exception_ptr) { completions.push_back(i); });
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(completions, order);
}

// A strand's piece, which the main thread may be blocked on, starts before plain jobs queued ahead
// of it (a file's last chunk behind a whole list of hash jobs).
TEST(WorkerStrandTest, APieceStartsBeforePlainJobsQueuedEarlier) {
    WorkerPool::SetThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    WorkerPool::Run([released] { released.wait(); }); // holds the one thread
    for (int i = 0; i < 3; ++i) WorkerPool::Run([&record, i] { record("job " + std::to_string(i)); });
    WorkerStrand strand;
    strand.Post([&] { record("piece 0"); });
    strand.Post([&] { record("piece 1"); });
    release.set_value();
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"piece 0", "piece 1", "job 0", "job 1", "job 2"}));
}

TEST(WorkerStrandTest, AThrowingPieceDoesNotStopTheNext) {
    WorkerStrand strand;
    std::vector<std::string> journal;
    strand.Post([] { throw std::runtime_error("chunk failed"); },
                [&](std::exception_ptr e) { journal.push_back(e ? "failed" : "ok"); });
    strand.Post([] {}, [&](std::exception_ptr e) { journal.push_back(e ? "failed" : "ok"); });
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"failed", "ok"}));
}

TEST(WorkerStrandTest, PostedWorkRunsAfterTheStrandIsGone) {
    bool ran = false;
    {
        WorkerStrand strand;
        strand.Post([&] { ran = true; });
    }
    // The piece writes to a local of this test, so it must have ended before ran is read.
    WorkerPool::WaitIdle();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace zemra
