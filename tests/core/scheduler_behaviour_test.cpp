/*
 * Drives the request scheduler through whole engine frames rather than by direct calls. SetUp puts
 * a Scheduler behaviour on a scene object, tests send requests, and each Engine::Step lets the
 * behaviour run one pass over them. The fake clock is installed before the behaviour exists, so
 * frame time and scheduling time stay under the test's control.
 */
#include "zemra/core/action_request.h"
#include "zemra/core/scheduler.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zemra {
namespace {

// A request that finishes when told to.
class Manual : public Request {
public:
    void Finish() { SetResult(Result::Success); }
};

class SchedulerBehaviourTest : public testing::Test {
protected:
    void SetUp() override {
        clock.Install();
        host = SceneObject::Create("HotUpdateManager");
        host->AddBehaviour<Scheduler>();
    }
    FakeRealtime clock;
    SceneObject *host = nullptr;
};

TEST_F(SchedulerBehaviourTest, RunsThePassEveryFrameOnAPersistentObject) {
    int runs = 0;
    auto request = ActionRequest::CallAsync([&] { ++runs; });
    // Persistence is set by the first frame, not by creating the object, hence the check on both
    // sides of the step.
    EXPECT_FALSE(host->IsPersistent());
    Engine::Step(0.02f);
    EXPECT_TRUE(host->IsPersistent());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(request->CompletedFinished());
}

TEST_F(SchedulerBehaviourTest, ThrowingRequestIsLoggedAndTheNextFrameGoesOn) {
    // The capture has to exist before the step, because the exception is logged inside that frame
    // and does not reach the test.
    LogCapture log;
    ActionRequest::CallAsync([] { throw std::runtime_error("action failed"); });
    Engine::Step(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "action failed"));
    int runs = 0;
    auto next = ActionRequest::CallAsync([&] { ++runs; });
    Engine::Step(0.02f);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerBehaviourTest, WaitCompleteFinishesOnTheFrameAfterCompletionAndReportsEveryCheck) {
    auto request = std::make_shared<Manual>();
    request->SendRequest();
    int checks = 0;
    Task<> wait = request->WaitComplete([&] { ++checks; });
    EXPECT_EQ(checks, 1); // checked at once
    Engine::Step(0.02f);
    Engine::Step(0.02f);
    // One check at the call plus one for each of the two frames gives 3.
    EXPECT_EQ(checks, 3);
    request->Finish();
    Engine::Step(0.02f); // the pass completes it (Update), then the wait's check finds it finished
    EXPECT_TRUE(wait.IsCompleted());
    EXPECT_EQ(checks, 4);
    Task<> again = request->WaitComplete();
    EXPECT_TRUE(again.IsCompleted()); // already finished: no frame needed
}

} // namespace
} // namespace zemra
