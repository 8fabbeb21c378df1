/*
 * Checks one-shot requests that run a callable during a scheduler pass. CallAsync takes an idle
 * request or makes a new one and queues it; Scheduler::UpdateQueues then runs the action, puts the
 * request back in the idle store and runs its completion callbacks. Requests from Create go
 * through the same pass but stay out of the store. The store is static, so the IdleCount checks
 * need it to be empty when a test starts.
 */
#include "zemra/core/action_request.h"

#include "zemra/core/scheduler.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zemra {
namespace {

class ActionRequestTest : public testing::Test {
protected:
    void SetUp() override { clock.Install(); }
    FakeRealtime clock;
};

TEST_F(ActionRequestTest, RunsItsActionAndCompletesInOnePass) {
    int runs = 0;
    auto request = ActionRequest::CallAsync([&] { ++runs; });
    EXPECT_TRUE(request->reuse());
    EXPECT_EQ(runs, 0);
    // 99 is a count the store cannot reach here, so a callback that never ran would fail the check
    // below.
    size_t idleInCallback = 99;
    request->SetCompleted([&](Request &) { idleInCallback = ActionRequest::IdleCount(); });
    Scheduler::UpdateQueues();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(request->result(), Request::Result::Success);
    EXPECT_TRUE(request->CompletedFinished());
    EXPECT_EQ(idleInCallback, 1u); // back in the store before its callbacks ran
    EXPECT_EQ(Scheduler::Queues()[0]->key, "ActionRequest");
}

TEST_F(ActionRequestTest, IdleRequestsAreReusedOldestFirst) {
    auto a = ActionRequest::CallAsync(nullptr);
    auto b = ActionRequest::CallAsync(nullptr);
    EXPECT_NE(a, b);
    Scheduler::UpdateQueues();
    EXPECT_EQ(ActionRequest::IdleCount(), 2u);
    EXPECT_EQ(ActionRequest::CallAsync(nullptr), a);
    EXPECT_EQ(ActionRequest::CallAsync(nullptr), b);
    EXPECT_EQ(ActionRequest::IdleCount(), 0u);
    EXPECT_FALSE(a->CompletedFinished()); // re-armed
    Scheduler::UpdateQueues();
    EXPECT_TRUE(a->CompletedFinished());
    ActionRequest::Recycle(a); // already idle: not stored twice
    EXPECT_EQ(ActionRequest::IdleCount(), 2u);
}

TEST_F(ActionRequestTest, CreatedRequestIsNotRecycled) {
    auto request = ActionRequest::Create();
    EXPECT_FALSE(request->reuse());
    int runs = 0;
    request->action = [&] { ++runs; };
    request->SendRequest();
    Scheduler::UpdateQueues();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ActionRequest::IdleCount(), 0u);
}

TEST_F(ActionRequestTest, RecyclingReleasesTheAction) {
    auto held = std::make_shared<int>(0);
    ActionRequest::CallAsync([held] { ++*held; });
    // One reference is held here and one by the copy captured in the request's action. Recycling
    // drops the action, so the count falls to 1 although the request object itself stays in the
    // store.
    EXPECT_EQ(held.use_count(), 2);
    Scheduler::UpdateQueues();
    EXPECT_EQ(*held, 1);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(ActionRequestTest, ReusedFromItsOwnCallbackIsNotTakenForFinished) {
    std::shared_ptr<ActionRequest> second;
    int secondRuns = 0;
    auto first = ActionRequest::CallAsync(nullptr);
    // The request is already idle when this callback runs, so the nested CallAsync gets the same
    // object back and re-arms it. Marking it finished after the callbacks would make the second
    // action look done before it ran.
    first->SetCompleted([&](Request &) { second = ActionRequest::CallAsync([&] { ++secondRuns; }); });
    Scheduler::UpdateQueues();
    ASSERT_EQ(second, first); // the same pooled object, already running its next action
    EXPECT_FALSE(second->CompletedFinished());
    EXPECT_EQ(second->status(), Request::Status::Wait);
    Scheduler::UpdateQueues();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_TRUE(second->CompletedFinished());
}

} // namespace
} // namespace zemra
