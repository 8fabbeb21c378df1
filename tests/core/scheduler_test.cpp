/*
 * Runs scheduler passes by hand and checks the exact order of request hooks. Sent requests are
 * grouped into queues by class name, and each call to Scheduler::UpdateQueues starts, ticks and
 * completes them within a time budget. Probe writes its hooks to a log shared by the test, so a
 * single comparison shows both what ran and in which order. Scheduler state is static, while the
 * fake clock stands still unless a test moves it. The later tests make hooks and callbacks throw,
 * to pin down what a pass that was left early hands to the next one.
 */
#include "zemra/core/scheduler.h"

#include "zemra/base/reset_registry.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemra {
namespace {

using Status = Request::Status;
using Result = Request::Result;

// Records its hooks in a shared log; finishes when told to, or at once on start.
class Probe : public Request {
public:
    // The default priority of 1 is what Make relies on, since it passes a name and a log but no
    // priority. Without a log the hooks still count starts and updates.
    explicit Probe(std::string name, std::vector<std::string> *log = nullptr, int priority = 1)
        : name(std::move(name)), _log(log), _priority(priority) {}
    int priority() const override { return _priority; }
    // Sets the result and nothing more; the completion hooks run in a later step of a pass.
    // Result::Default is not a finish: it puts a running request back to Wait.
    void Finish(Result result = Result::Success) { SetResult(result); }

    std::string name;
    bool completeOnStart = false;
    bool throwOnStart = false;
    bool throwOnUpdate = false, throwOnComplete = false;
    int starts = 0, updates = 0;

protected:
    void OnStart() override {
        // The counter and the log entry come before the throw, so a failed hook still shows up in
        // both. OnUpdated follows the same order.
        ++starts;
        Note("start");
        if (throwOnStart) throw std::runtime_error("start failed");
        if (completeOnStart) SetResult(Result::Success);
    }
    void OnUpdated() override {
        ++updates;
        Note("tick");
        if (throwOnUpdate) throw std::runtime_error("update failed");
    }
    void OnCompleted() override {
        Note("complete");
        if (throwOnComplete) throw std::runtime_error("complete failed");
    }

private:
    void Note(const std::string &what) {
        if (_log) _log->push_back(name + ":" + what);
    }
    std::vector<std::string> *_log;
    int _priority;
};

// Adds no behaviour. The separate class name is what gives these requests a queue of their own,
// apart from Probe and Upload.
class Download : public Probe {
    using Probe::Probe;
};
class Upload : public Probe {
    using Probe::Probe;
};

template <typename T = Probe> std::shared_ptr<T> Make(std::string name, std::vector<std::string> *log = nullptr) {
    return std::make_shared<T>(std::move(name), log);
}

class SchedulerTest : public testing::Test {
protected:
    void SetUp() override { clock.Install(); }
    FakeRealtime clock; // does not move unless a test says so: the budget never runs out
    std::vector<std::string> log;
};

TEST_F(SchedulerTest, RequestRunsFromSendToFinished) {
    auto request = Make("a", &log);
    int callbacks = 0;
    // The callback sees Complete, a state before the finished one: a callback that throws leaves
    // CompletedFinished false.
    request->SetCompleted([&](Request &r) {
        ++callbacks;
        EXPECT_EQ(r.status(), Status::Complete);
    });
    request->SendRequest();
    EXPECT_EQ(request->status(), Status::Wait); // nothing runs inside SendRequest
    Scheduler::UpdateQueues();
    EXPECT_EQ(request->status(), Status::Processing);
    Scheduler::UpdateQueues();
    request->Finish();
    EXPECT_EQ(callbacks, 0); // never inside SetResult
    Scheduler::UpdateQueues();
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(request->CompletedFinished());
    // Two ticks for three passes: the first pass starts and ticks, the second ticks, and the third
    // finds the result set and completes without another tick.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:tick", "a:tick", "a:complete"}));
    EXPECT_FALSE(Scheduler::Working());
}

TEST_F(SchedulerTest, RequestFinishedOnStartCompletesInTheSamePass) {
    auto request = Make("a", &log);
    request->completeOnStart = true;
    request->SendRequest();
    Scheduler::UpdateQueues();
    EXPECT_TRUE(request->CompletedFinished());
    // No tick appears, because the result was already set when the same pass came to update the
    // request.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:complete"}));
}

TEST_F(SchedulerTest, SendingTwiceKeepsOneEntryAndAFinishedRequestCanBeSentAgain) {
    auto request = Make("a");
    request->SendRequest();
    request->SendRequest();
    // The second SendRequest found the request already waiting and added nothing.
    EXPECT_EQ(Scheduler::FindQueue("Probe")->queue.size(), 1u);
    Scheduler::UpdateQueues();
    request->SendRequest(); // running
    // Sending a running request is ignored too; otherwise it would wait in the queue and be
    // started a second time.
    EXPECT_EQ(Scheduler::FindQueue("Probe")->queue.size(), 0u);
    request->Finish();
    Scheduler::UpdateQueues();
    EXPECT_TRUE(request->CompletedFinished());
    request->Reset();
    request->SendRequest();
    Scheduler::UpdateQueues();
    // One start from the first round and one after Reset; the sends made while waiting or running
    // added none.
    EXPECT_EQ(request->starts, 2);
}

// A cancelled request skips OnStart but still goes through completion, so code waiting for its
// callback or its progress of 1 is not left hanging.
TEST_F(SchedulerTest, CancelledBeforeStartIsNeverStarted) {
    auto request = Make("a", &log);
    request->SendRequest();
    request->Cancel();
    Scheduler::UpdateQueues();
    EXPECT_EQ(request->starts, 0);
    EXPECT_TRUE(request->CompletedFinished());
    EXPECT_EQ(request->result(), Result::Cancelled);
    EXPECT_FLOAT_EQ(request->progress(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:complete"}));
}

TEST_F(SchedulerTest, MaxRequestsLimitsHowManyRunAtOnce) {
    struct Case {
        uint8_t maxRequests;
        int startedInFirstPass;
    };
    // Twelve requests are sent in each case. A limit of 10 starts 10 and later an 11th, 0 means no
    // limit and starts all 12 at once, and 1 starts one and later a second.
    for (Case c : {Case{10, 10}, Case{0, 12}, Case{1, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.maxRequests));
        // All cases share one test body and the scheduler is static, so requests and limits of the
        // previous case have to be cleared before the next.
        ResetForTests();
        clock.Install();
        Scheduler::SetMaxRequests(c.maxRequests);
        std::vector<std::shared_ptr<Probe>> requests;
        for (int i = 0; i < 12; ++i) {
            requests.push_back(Make("r" + std::to_string(i)));
            requests.back()->SendRequest();
        }
        auto started = [&] {
            int n = 0;
            for (auto &r : requests) n += r->starts;
            return n;
        };
        Scheduler::UpdateQueues();
        EXPECT_EQ(started(), c.startedInFirstPass);
        requests[0]->Finish();
        // Starting comes before completing within a queue's turn, so the place freed here is seen
        // only by the following pass.
        Scheduler::UpdateQueues(); // completes one; its place is taken on the next pass
        Scheduler::UpdateQueues();
        EXPECT_EQ(started(), std::min(12, c.startedInFirstPass + (c.maxRequests == 0 ? 0 : 1)));
        // The freed place goes to the next request in sending order: index 10 for a limit of 10
        // and index 1 for a limit of 1. Without a limit there is no next one, so the last index is
        // used.
        EXPECT_EQ(requests[c.startedInFirstPass < 12 ? c.startedInFirstPass : 11]->starts, 1);
    }
}

TEST_F(SchedulerTest, QueuesAreServedByAscendingPriorityOfTheirFirstRequest) {
    auto late = std::make_shared<Upload>("upload", &log, 5);
    auto early = std::make_shared<Download>("download", &log, -1);
    auto middle = Make("probe", &log);
    // Sent in the order 5, 1, -1, so the expected order -1, 1, 5 cannot come from sending order.
    for (auto r : std::vector<std::shared_ptr<Probe>>{late, middle, early}) r->SendRequest();
    // A later request of another priority does not move its class's queue.
    std::make_shared<Upload>("upload2", &log, -9)->SendRequest();
    // The test holds no pointer to upload2 any more; it can start because the scheduler keeps a
    // reference to what was sent.
    Scheduler::UpdateQueues();
    // Each queue starts its requests, then ticks them, before the next queue is served.
    EXPECT_EQ(log, (std::vector<std::string>{"download:start", "download:tick", "probe:start", "probe:tick",
                                             "upload:start", "upload2:start", "upload:tick", "upload2:tick"}));
    ASSERT_EQ(Scheduler::Queues().size(), 3u);
    EXPECT_EQ(Scheduler::Queues()[0]->key, "Download");
    // The queue keeps the 5 of its first request, although upload2 came with -9.
    EXPECT_EQ(Scheduler::Queues()[2]->priority, 5);
}

namespace first {
class Job : public Probe {
    using Probe::Probe;
};
} // namespace first
namespace second {
class Job : public Probe {
    using Probe::Probe;
};
} // namespace second

// Two classes of the same name in different namespaces share one queue, and so also its request
// limit and its priority.
TEST_F(SchedulerTest, QueueKeyIsTheSimpleClassName) {
    std::make_shared<first::Job>("a")->SendRequest();
    std::make_shared<second::Job>("b")->SendRequest();
    Scheduler::UpdateQueues();
    ASSERT_EQ(Scheduler::Queues().size(), 1u);
    EXPECT_EQ(Scheduler::Queues()[0]->key, "Job");
    EXPECT_EQ(Scheduler::Queues()[0]->processing.size(), 2u);
}

TEST_F(SchedulerTest, WorkingIgnoresQueuesNotMergedYet) {
    auto request = Make("a");
    request->SendRequest();
    // The queue exists and can be found by FindQueue, but it joins the served queues at the next
    // pass, and Working looks at those alone.
    EXPECT_FALSE(Scheduler::Working());
    Scheduler::UpdateQueues();
    EXPECT_TRUE(Scheduler::Working());
    auto other = std::make_shared<Download>("d");
    other->SendRequest(); // new class: its queue waits for the next pass
    request->Finish();
    Scheduler::UpdateQueues();
    // The Probe request has completed in this pass; Working stays true because the Download queue
    // was merged and its request started.
    EXPECT_TRUE(Scheduler::Working());
    other->Finish();
    Scheduler::UpdateQueues();
    EXPECT_FALSE(Scheduler::Working());
}

TEST_F(SchedulerTest, MaxRequestsReachesExistingQueuesAtTheEndOfTheNextPass) {
    Make("a")->SendRequest();
    RequestQueue *queue = Scheduler::FindQueue("Probe");
    // Writing the field by hand makes it visible whether a pass overwrites it: 3 differs from the
    // default of 10 and from the 4 set later.
    queue->maxRequests = 3;
    Scheduler::UpdateQueues();
    EXPECT_EQ(queue->maxRequests, 10); // the first pass writes the limit even without a change
    queue->maxRequests = 3;
    Scheduler::UpdateQueues();
    EXPECT_EQ(queue->maxRequests, 3); // no change since: left alone
    Scheduler::SetMaxRequests(4);
    Make<Download>("d")->SendRequest();
    EXPECT_EQ(Scheduler::FindQueue("Download")->maxRequests, 4); // new queues at once
    // SetMaxRequests does not touch an existing queue by itself, so 3 stays in force until a pass
    // ends.
    EXPECT_EQ(queue->maxRequests, 3);
    Scheduler::UpdateQueues();
    EXPECT_EQ(queue->maxRequests, 4);
}

TEST_F(SchedulerTest, BudgetIsCheckedAfterEveryStartAndCompletion) {
    // Each clock read moves the clock 10 ms: the pass reads it once at its start, so the second
    // check of a pass is the first to find more than 1/60 s used.
    clock.SetPerRead(0.010);
    std::vector<std::shared_ptr<Probe>> requests;
    for (int i = 0; i < 3; ++i) {
        requests.push_back(Make("p" + std::to_string(i), &log));
        requests.back()->completeOnStart = true;
        requests.back()->SendRequest();
    }
    // Priority 9 puts this queue behind the Probe queue with its default of 1, so it waits as long
    // as that queue uses up the budget.
    auto blocked = std::make_shared<Download>("d", &log, 9);
    blocked->SendRequest();
    Scheduler::UpdateQueues();
    EXPECT_EQ(log, (std::vector<std::string>{"p0:start", "p1:start"}));
    log.clear();
    Scheduler::UpdateQueues();
    // One start and one completion fill this pass: both kinds of action count against the same
    // budget.
    EXPECT_EQ(log, (std::vector<std::string>{"p2:start", "p0:complete"}));
    log.clear();
    Scheduler::UpdateQueues();
    EXPECT_EQ(log, (std::vector<std::string>{"p1:complete", "p2:complete"}));
    log.clear();
    Scheduler::UpdateQueues(); // the first queue has nothing left to spend the budget on
    EXPECT_EQ(log, (std::vector<std::string>{"d:start", "d:tick"}));
}

TEST_F(SchedulerTest, WithoutAutoslicingEveryQueueIsServedFully) {
    // One second per clock read would exceed the budget at the first check, so finishing all five
    // in one pass shows that the budget is not applied.
    clock.SetPerRead(1.0);
    Scheduler::SetAutoslicing(false);
    EXPECT_FALSE(Scheduler::Busy());
    std::vector<std::shared_ptr<Probe>> requests;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(Make("p"));
        requests.back()->completeOnStart = true;
        requests.back()->SendRequest();
    }
    Scheduler::UpdateQueues();
    for (auto &r : requests) EXPECT_TRUE(r->CompletedFinished());
    EXPECT_FLOAT_EQ(Scheduler::AutoslicingTimestep(), 0.016666668f);
}

TEST_F(SchedulerTest, ResultDefaultSendsARunningRequestBackToWaitWithoutRestart) {
    auto request = Make("a");
    request->SendRequest();
    Scheduler::UpdateQueues();
    // The status goes back to Wait but the request stays in the processing list. It is therefore
    // ticked by the next two passes, 1 + 2 = 3 updates, and not started again.
    request->Finish(Result::Default);
    EXPECT_EQ(request->status(), Status::Wait);
    Scheduler::UpdateQueues();
    Scheduler::UpdateQueues();
    EXPECT_EQ(request->starts, 1);
    EXPECT_EQ(request->updates, 3);
    EXPECT_EQ(Scheduler::FindQueue("Probe")->processing.size(), 1u);
}

TEST_F(SchedulerTest, ThrowingStartLeavesThePassAndTheNextPassGoesOn) {
    auto bad = Make("bad", &log);
    bad->throwOnStart = true;
    auto next = Make("next", &log);
    next->completeOnStart = true;
    bad->SendRequest();
    next->SendRequest();
    RequestQueue *queue = Scheduler::FindQueue("Probe");
    // A value other than 10 reveals whether the pass got as far as writing the limit, which it
    // does at its very end.
    queue->maxRequests = 3;
    EXPECT_THROW(Scheduler::UpdateQueues(), std::runtime_error);
    EXPECT_EQ(queue->maxRequests, 3); // the MaxRequests push of that pass was skipped
    // The request counts as running although its start failed: it was moved to processing before
    // the hook threw, and the next pass ticks it.
    EXPECT_EQ(bad->status(), Status::Processing);
    Scheduler::UpdateQueues();
    EXPECT_TRUE(next->CompletedFinished());
    // The failing pass ended at bad:start. The next one picks up the request still waiting, then
    // ticks and completes the processing list in order.
    EXPECT_EQ(log, (std::vector<std::string>{"bad:start", "next:start", "bad:tick", "next:complete"}));
    EXPECT_EQ(queue->processing.size(), 1u);
    EXPECT_EQ(queue->maxRequests, 10);
}

TEST_F(SchedulerTest, ThrowingCallbackLeavesTheRequestUnfinishedAndTheQueueConsistent) {
    auto bad = Make("bad", &log);
    auto kept = Make("kept", &log);
    auto good = Make("good", &log);
    for (auto r : {bad, kept, good}) r->SendRequest();
    Scheduler::UpdateQueues();
    bad->SetCompleted([](Request &) { throw std::runtime_error("callback failed"); });
    bad->Finish();
    good->Finish();
    // Drops the start and tick entries of the first pass, so the comparison below covers the
    // failing pass and the one after it.
    log.clear();
    EXPECT_THROW(Scheduler::UpdateQueues(), std::runtime_error);
    EXPECT_FALSE(bad->CompletedFinished());
    RequestQueue *queue = Scheduler::FindQueue("Probe");
    // The request leaves the list before its callback runs, so the throw cannot cause a second
    // completion. The other two keep their order.
    ASSERT_EQ(queue->processing.size(), 2u);
    EXPECT_EQ(queue->processing[0], kept);
    EXPECT_EQ(queue->processing[1], good);
    Scheduler::UpdateQueues();
    EXPECT_TRUE(good->CompletedFinished());
    // The kept request has one tick for two passes, because the throw ended the first of them
    // before its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"bad:complete", "kept:tick", "good:complete"}));
    // A null request is refused with an exception at the call, so it cannot reach a later pass.
    EXPECT_THROW(Scheduler::Enqueue(nullptr), ZemraException);
}

TEST_F(SchedulerTest, ThrowingOnUpdatedKeepsTheRequestRunningAndTheQueueConsistent) {
    auto bad = Make("bad", &log);
    auto after = Make("after", &log);
    for (auto r : {bad, after}) r->SendRequest();
    Scheduler::UpdateQueues(); // both start and tick once
    // Set after the first pass, so both requests are already running when the hook begins to fail.
    bad->throwOnUpdate = true;
    log.clear();
    EXPECT_THROW(Scheduler::UpdateQueues(), std::runtime_error);
    RequestQueue *queue = Scheduler::FindQueue("Probe");
    ASSERT_EQ(queue->processing.size(), 2u);
    // A failed tick does not remove the request, unlike a failed completion; it stays at the front
    // and is ticked again.
    EXPECT_EQ(queue->processing[0], bad);
    bad->throwOnUpdate = false;
    after->Finish();
    Scheduler::UpdateQueues();
    EXPECT_TRUE(after->CompletedFinished());
    EXPECT_EQ(log, (std::vector<std::string>{"bad:tick", "bad:tick", "after:complete"}));
    // One tick in the first pass, one that threw after counting itself, and one after the flag was
    // cleared.
    EXPECT_EQ(bad->updates, 3);
}

TEST_F(SchedulerTest, ThrowingOnCompletedDropsTheRequestWithoutItsCallbacks) {
    auto bad = Make("bad", &log);
    auto good = Make("good", &log);
    int callbacks = 0;
    bad->throwOnComplete = true;
    bad->SetCompleted([&](Request &) { ++callbacks; });
    for (auto r : {bad, good}) r->SendRequest();
    Scheduler::UpdateQueues();
    bad->Finish();
    good->Finish();
    log.clear();
    EXPECT_THROW(Scheduler::UpdateQueues(), std::runtime_error);
    // OnCompleted runs before the callbacks, so its exception skips them. The request has left the
    // list by then and no later pass retries it, so it stays unfinished.
    EXPECT_FALSE(bad->CompletedFinished());
    EXPECT_EQ(callbacks, 0);
    RequestQueue *queue = Scheduler::FindQueue("Probe");
    ASSERT_EQ(queue->processing.size(), 1u); // bad has left; good waits for the next pass
    EXPECT_EQ(queue->processing[0], good);
    Scheduler::UpdateQueues();
    EXPECT_TRUE(good->CompletedFinished());
    EXPECT_EQ(log, (std::vector<std::string>{"bad:complete", "good:complete"}));
}

} // namespace
} // namespace zemra
