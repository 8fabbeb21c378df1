/*
 * Drives NetTaskSequence through retries, error types, stopping, restarting and nesting, and
 * checks which steps start and what is reported at the end. In the scripted tests a step's Start
 * only queues a report; `deliveries.All()` runs the queue, and each report calls back into the
 * sequence, which may start another attempt and so queue another report. `deliveries.started`
 * therefore holds one entry per attempt and `results` one per finished container. The loopback
 * tests replace the queue with requests to a local server and stepped frames.
 */
#include "zemra/net/net_task_sequence.h"

#include "zemra/net/game_net_task.h"
#include "zemra/net/net_server.h"
#include "zemra/net/net_task_parallel.h"

#include "net/net_env.h"
#include "net/scripted_task.h"
#include "support/thrown.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

#include <optional>

namespace zemra {
namespace {

using test::Outcome;

class NetTaskSequenceTest : public test::FlowTest {};

// B's first two outcomes are transport errors, so it takes three attempts. The failed ones must
// add no progress step, which is why three steps give exactly three values.
TEST_F(NetTaskSequenceTest, RunsInOrderAndRetriesATransportError) {
    auto sequence = Make<NetTaskSequence>(
        {Task("A"), Task("B", {Outcome::Transport(), Outcome::Transport(), Outcome::Ok()}), Task("C")});
    std::vector<float> progress;
    sequence->Progress = [&](float p) { progress.push_back(p); };
    sequence->Start();
    EXPECT_EQ(deliveries.started, std::vector<std::string>{"A"}); // one at a time
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "B", "B", "C"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"});
    EXPECT_EQ(logger->lines, (std::vector<std::string>{"warn:Retry task: B: 1", "warn:Retry task: B: 2"}));
    // One progress step per completion: after A, after B's success, after C.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
}

// A server code arrives through OnChildComplete with succeed false and type None, not through
// OnChildError as a transport error does, so this covers the other way into a retry.
TEST_F(NetTaskSequenceTest, AServerCodeIsRetriedToo) {
    auto sequence = Make<NetTaskSequence>({Task("A", {Outcome::ServerCode(), Outcome::Ok()})});
    sequence->Start();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"});
}

// The attempt counter lives in the task and outlasts a restart, so the outer sequence's retry
// makes B's fifth attempt and reads the fifth outcome, Ok. The four transport errors before it use
// up the default of 3 retries exactly.
TEST_F(NetTaskSequenceTest, ExhaustedRetriesFailAndTheParentRetriesTheFailedStep) {
    auto inner =
        Make<NetTaskSequence>({Task("A"), Task("B", {Outcome::Transport(), Outcome::Transport(), Outcome::Transport(),
                                                     Outcome::Transport(), Outcome::Ok()})});
    inner->SetName("inner");
    auto outer = Make<NetTaskSequence>({inner});
    outer->SetName("outer");
    outer->Start();
    deliveries.All();
    // B failed 4 times (1 + 3 retries): the inner sequence finished false; the outer one retried it,
    // restarting only B, which then succeeded.
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "B", "B", "B", "B"}));
    EXPECT_EQ(results, (std::vector<std::string>{"inner:false", "inner:true", "outer:true"}));
    EXPECT_EQ(logger->Matching("Retry task: inner: 1").size(), 1u);
}

// With RunFailedTasksWhenRetry off, the outer sequence's retry begins again at A although A had
// succeeded. Stop makes the inner sequence give up at once, so B appears only once per run.
TEST_F(NetTaskSequenceTest, AParentRetryMayRestartEveryStep) {
    auto inner = Make<NetTaskSequence>({Task("A"), Task("B", {Outcome::Error(NetErrorType::Stop), Outcome::Ok()})});
    inner->RunFailedTasksWhenRetry = false;
    auto outer = Make<NetTaskSequence>({inner});
    outer->Start();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_EQ(results.back(), "NetTaskContainer:true");
}

TEST_F(NetTaskSequenceTest, OnFailedTaskMayGoOnToTheNextStep) {
    struct Skipping : NetTaskSequence {
        using NetTaskSequence::NetTaskSequence;
        // Consulted after the retries are used up: with MaxRetyTimes at 1, A runs twice, then Next
        // moves on to B instead of ending the sequence.
        NetErrorType OnFailedTask(const std::shared_ptr<INetTask> &) override { return NetErrorType::Next; }
    };
    auto sequence = Make<Skipping>({Task("A", {Outcome::Transport()}), Task("B")});
    sequence->MaxRetyTimes = 1;
    sequence->Start();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "A", "B"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"}); // the last step's result
}

// Each case gives B, the last step, one outcome and expects no second attempt. For an error the
// type decides the result: Next and Stop give false, NextNoError gives true. For a completion the
// succeed flag decides, so true with Stop is still a success; false with Next is not retried, as
// false with None would be.
TEST_F(NetTaskSequenceTest, ErrorTypesOfTheLastStep) {
    struct Case {
        Outcome outcome;
        std::optional<std::string> result;
    } cases[] = {
        {Outcome::Error(NetErrorType::Next), "NetTaskContainer:false"},
        {Outcome::Error(NetErrorType::NextNoError), "NetTaskContainer:true"},
        {Outcome::Error(NetErrorType::Stop), "NetTaskContainer:false"},
        {Outcome::Error(NetErrorType::DoNothing), std::nullopt},
        {Outcome::Complete(false, NetErrorType::Next), "NetTaskContainer:false"},
        {Outcome::Complete(true, NetErrorType::Stop), "NetTaskContainer:true"},
    };
    for (const auto &c : cases) {
        results.clear();
        deliveries.started.clear();
        auto sequence = Make<NetTaskSequence>({Task("A"), Task("B", {c.outcome})});
        sequence->Start();
        deliveries.All();
        EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B"}));
        // DoNothing has no expected result: the sequence must stay unfinished, so `results` has to
        // be empty.
        EXPECT_EQ(results, c.result ? std::vector<std::string>{*c.result} : std::vector<std::string>{});
    }
}

// None is an ordinary type for a completion but not for an error. The exception leaves through
// All(), because the report runs the sequence's callback. A report is taken off the queue before
// it runs, so the second half starts with an empty queue.
TEST_F(NetTaskSequenceTest, ErrorTypeNoneIsRefused) {
    auto sequence = Make<NetTaskSequence>({Task("A", {Outcome::Error(NetErrorType::None)})});
    sequence->Start();
    EXPECT_EQ(test::ThrownMessage([&] { deliveries.All(); }), "OnChildError errorType: None");
    auto other = Make<NetTaskSequence>({Task("B", {Outcome::Error(static_cast<NetErrorType>(9))})});
    other->Start();
    EXPECT_EQ(test::ThrownMessage([&] { deliveries.All(); }), "OnChildError errorType: 9");
}

// Stop is called while A's report is still queued. A's own success then becomes the sequence's
// result, and B is never started.
TEST_F(NetTaskSequenceTest, StopFinishesWhenTheCurrentStepReports) {
    auto sequence = Make<NetTaskSequence>({Task("A"), Task("B")});
    sequence->Start();
    sequence->Stop();
    deliveries.All();
    EXPECT_EQ(deliveries.started, std::vector<std::string>{"A"});
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"});
}

TEST_F(NetTaskSequenceTest, RestartFailedTasksResumesAtTheFailedStep) {
    auto sequence =
        Make<NetTaskSequence>({Task("A"), Task("B", {Outcome::Error(NetErrorType::Stop), Outcome::Ok()}), Task("C")});
    sequence->Start();
    deliveries.All();
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:false"});
    sequence->RestartFailedTasks();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "B", "C"}));
    EXPECT_EQ(results, (std::vector<std::string>{"NetTaskContainer:false", "NetTaskContainer:true"}));
    // Every step done: a restart of the failed ones succeeds at once.
    sequence->RestartFailedTasks();
    // A scripted step queues a report whenever it starts, so an empty queue shows that nothing was
    // started.
    EXPECT_TRUE(deliveries.queue.empty());
    EXPECT_EQ(results.back(), "NetTaskContainer:true");
    // The entry before this one is also true, so only the size proves that the restart reported
    // again.
    EXPECT_EQ(results.size(), 3u);
}

// No report is delivered here, so the result must come from inside Start itself.
TEST_F(NetTaskSequenceTest, AnEmptyContainerWarnsAndSucceeds) {
    auto sequence = Make<NetTaskSequence>({});
    sequence->Start();
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"});
    EXPECT_EQ(logger->lines, std::vector<std::string>{"warn:请先添加INetTask"});
}

// AllSubTasksCount looks inside nested containers: A, the three tasks of the group and B make 5,
// while TaskCount takes the group as one step and gives 3.
TEST_F(NetTaskSequenceTest, CountsAndFinalTask) {
    auto group = Make<NetTaskParallel>({Task("P1"), Task("P2"), Task("P3")});
    auto last = Task("B");
    auto sequence = Make<NetTaskSequence>({Task("A"), group, last});
    EXPECT_EQ(sequence->AllSubTasksCount(), 5);
    EXPECT_EQ(sequence->TaskCount(), 3);
    EXPECT_EQ(sequence->FinalTask(), last);
    EXPECT_TRUE(sequence->IsFinalTask(2));
    EXPECT_FALSE(sequence->IsFinalTask(1));
    EXPECT_EQ(sequence->MaxRetyTimes, 3);
    EXPECT_TRUE(sequence->RunFailedTasksWhenRetry);
    EXPECT_EQ(sequence->Name(), "NetTaskContainer");
    sequence->SetTasks({});
    EXPECT_EQ(sequence->FinalTask(), nullptr);
}

// A step's Start takes a shared_ptr to its container, which an object on the stack cannot provide.
TEST_F(NetTaskSequenceTest, AContainerNotOwnedBySharedPtrIsAClearError) {
    NetTaskSequence sequence({Task("A")});
    EXPECT_EQ(test::ThrownMessage([&] { sequence.Start(); }),
              "NetTaskContainer: a NetTaskContainer must be owned by std::shared_ptr (make_shared)");
}

// Leaf tasks that post to the loopback game server, through HttpManager, the engine transport and
// libcurl, with frames stepped.
class PostTask : public GameNetTask {
public:
    // The base is initialised before the member, so it gets a copy of `endpoint` and only the last
    // use moves from it.
    explicit PostTask(std::string endpoint) : GameNetTask(endpoint), _endpoint(std::move(endpoint)) {}

protected:
    void OnTaskStart() override { NetServer::Instance()->SendToServer(_endpoint, JsonValue::Parse("{}"), NetEvent()); }

private:
    std::string _endpoint;
};

class NetTaskSequenceLoopbackTest : public testing::Test {
protected:
    test::NetEnv env;
    std::vector<bool> results;
};

TEST_F(NetTaskSequenceLoopbackTest, AStepThatFailsTwiceSucceedsUnderRetries) {
    env.server.Game("/api/login", test::GameAnswer::Ok());
    env.server.Game("/api/bag", test::GameAnswer::Ok().FailFirst(2));
    auto sequence = std::make_shared<NetTaskSequence>(
        NetTaskContainer::TaskList{std::make_shared<PostTask>("login"), std::make_shared<PostTask>("bag")});
    sequence->Complete = [&](bool succeed) { results.push_back(succeed); };
    sequence->Start();
    ASSERT_TRUE(test::StepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(env.server.Count("/api/login"), 1);
    EXPECT_EQ(env.server.Count("/api/bag"), 3);
    for (const auto &request : env.server.Requests()) EXPECT_TRUE(request.signOk) << request.reason;
    EXPECT_EQ(env.logger->Matching("Retry task: ").size(), 2u);
    EXPECT_EQ(env.logger->Matching("Retry task: bag: 2").size(), 1u);
}

TEST_F(NetTaskSequenceLoopbackTest, StoppingARunningSequenceEndsItAfterTheCurrentStep) {
    env.server.Game("/api/login", test::GameAnswer::Ok().Delay(0.2));
    env.server.Game("/api/bag", test::GameAnswer::Ok());
    auto sequence = std::make_shared<NetTaskSequence>(
        NetTaskContainer::TaskList{std::make_shared<PostTask>("login"), std::make_shared<PostTask>("bag")});
    sequence->Complete = [&](bool succeed) { results.push_back(succeed); };
    sequence->Start();
    // The condition never holds, so this just runs frames for 0.05, well short of login's 0.2
    // delay, and Stop is called while that request is under way.
    test::StepUntil([] { return false; }, 0.05);
    sequence->Stop();
    ASSERT_TRUE(test::StepUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true}); // the result of the step that ran
    EXPECT_EQ(env.server.Count("/api/bag"), 0);
}

} // namespace
} // namespace zemra
