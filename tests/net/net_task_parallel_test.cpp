/*
 * Checks how NetTaskParallel starts its children together and joins their outcomes into one
 * result. The children are scripted: a started task puts its outcome into a queue, and One() or
 * All() delivers it, so the order is fixed and no network is needed. A transport error restarts
 * the child until the retry limit, after which OnFailedTask decides, while a server code fails the
 * whole without a retry. A finished container adds its name with true or false to results, which
 * also records nested containers.
 */
#include "zemra/net/net_task_parallel.h"

#include "zemra/net/net_task_sequence.h"

#include "net/scripted_task.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Outcome;

// Adds nothing of its own; Make, Task, deliveries, results and logger come from FlowTest.
class NetTaskParallelTest : public test::FlowTest {};

TEST_F(NetTaskParallelTest, StartsEverythingAtOnceAndRetriesTransportErrors) {
    // Outcomes are used up one per start, so B fails on its first run and succeeds on its second.
    auto parallel = Make<NetTaskParallel>({Task("A"), Task("B", {Outcome::Transport(), Outcome::Ok()}), Task("C")});
    std::vector<float> progress;
    parallel->Progress = [&](float p) { progress.push_back(p); };
    parallel->Start();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(parallel->RunningTaskCount(), 3);
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "C", "B"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:true"});
    // The warning counts the tasks running when the retry starts (C had not reported yet).
    EXPECT_EQ(logger->lines, std::vector<std::string>{"warn:Retry task: B: 1"});
    // A child counts when it finishes, not when it is tried: A gives 1/3, B's failed run adds
    // nothing, C gives 2/3 and B's second run completes it.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1}));
    EXPECT_EQ(parallel->RunningTaskCount(), 0);
}

TEST_F(NetTaskParallelTest, AServerCodeIsNotRetriedButFailsTheWhole) {
    auto parallel = Make<NetTaskParallel>({Task("A"), Task("B", {Outcome::ServerCode()}), Task("C")});
    parallel->Start();
    deliveries.One(); // A
    deliveries.One(); // B fails with a code: no retry, and the others still run
    // The failure is already certain here, but the result waits until C has reported as well.
    EXPECT_TRUE(results.empty());
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:false"});
}

TEST_F(NetTaskParallelTest, ExhaustedRetriesAskOnFailedTask) {
    auto parallel = Make<NetTaskParallel>({Task("A", {Outcome::Transport()}), Task("B")});
    // The limit counts repeats and not runs: 2 allows one first start and two retries, which gives
    // the three starts of A below. A's single outcome serves all of them.
    parallel->MaxRetyTimes = 2;
    parallel->Start();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "A", "A"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:false"});

    // Answering Retry runs the task afresh, and each further failure asks again.
    struct Stubborn : NetTaskParallel {
        using NetTaskParallel::NetTaskParallel;
        int asked = 0;
        NetErrorType OnFailedTask(const std::shared_ptr<INetTask> &) override {
            // Counts first and compares afterwards, so questions 1 and 2 answer Retry and question
            // 3 answers Stop.
            return ++asked < 3 ? NetErrorType::Retry : NetErrorType::Stop;
        }
    };
    deliveries.started.clear();
    results.clear();
    auto stubborn = Make<Stubborn>({Task("X", {Outcome::Transport()})});
    // X starts once and is retried once, then the first question leads to a third start and the
    // second to a fourth; the third answers Stop. The retry limit does not begin again after an
    // answer of Retry, or there would be more than four starts.
    stubborn->MaxRetyTimes = 1;
    stubborn->Start();
    deliveries.All();
    EXPECT_EQ(stubborn->asked, 3);
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"X", "X", "X", "X"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:false"});
}

TEST_F(NetTaskParallelTest, ErrorTypes) {
    // Next lets the container go on but remembers the failure, while NextNoError forgets it.
    // DoNothing leaves B unfinished, so the container reports no result at all.
    struct Case {
        Outcome outcome;
        std::vector<std::string> results;
    } cases[] = {
        {Outcome::Error(NetErrorType::Next), {"NetTaskContainer:false"}},
        {Outcome::Error(NetErrorType::NextNoError), {"NetTaskContainer:true"}},
        {Outcome::Error(NetErrorType::Stop), {"NetTaskContainer:false"}},
        {Outcome::Error(NetErrorType::DoNothing), {}}, // waits until restarted
    };
    for (const auto &c : cases) {
        results.clear();
        auto parallel = Make<NetTaskParallel>({Task("A"), Task("B", {c.outcome})});
        parallel->Start();
        deliveries.All();
        EXPECT_EQ(results, c.results) << ToString(c.outcome.type);
    }
    auto parallel = Make<NetTaskParallel>({Task("A", {Outcome::Error(NetErrorType::None)})});
    parallel->Start();
    // None is no valid type for an error, and the exception comes out of All() because the
    // delivery is what calls the container.
    EXPECT_EQ(test::ThrownMessage([&] { deliveries.All(); }), "OnChildError errorType: None");
}

TEST_F(NetTaskParallelTest, StopLetsRunningTasksFinishWithoutRetries) {
    auto parallel = Make<NetTaskParallel>({Task("A", {Outcome::Transport(), Outcome::Ok()}), Task("B"), Task("C")});
    parallel->Start();
    // Stop does not cut running tasks off. The container reports once they have all finished, with
    // false, and A's second outcome is never used.
    parallel->Stop();
    deliveries.One(); // A's transport error: no retry while stopping
    EXPECT_TRUE(results.empty());
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(results, std::vector<std::string>{"NetTaskContainer:false"});
    EXPECT_EQ(parallel->RunningTaskCount(), 0);
}

TEST_F(NetTaskParallelTest, RestartRunsOnlyTheFailedTasks) {
    auto parallel = Make<NetTaskParallel>({Task("A"), Task("B", {Outcome::ServerCode(), Outcome::Ok()})});
    parallel->SetName("shop");
    parallel->Start();
    deliveries.All();
    EXPECT_EQ(results, std::vector<std::string>{"shop:false"});
    // Only B is started again; A's earlier success still counts, so the second result is true.
    parallel->RestartFailedTasks();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "B", "B"}));
    EXPECT_EQ(results, (std::vector<std::string>{"shop:false", "shop:true"}));
    EXPECT_EQ(logger->lines, std::vector<std::string>{"log:shop restart failed task: B"});
    // All complete: a restart of the failed ones succeeds at once.
    parallel->RestartFailedTasks();
    // An empty queue shows that no task was started, although a further result was reported.
    EXPECT_TRUE(deliveries.queue.empty());
    EXPECT_EQ(results.back(), "shop:true");
    EXPECT_EQ(results.size(), 3u);
}

TEST_F(NetTaskParallelTest, ANestedFailureIsRetriedByRestartingItsFailedStep) {
    // S2 answers Stop, so the inner sequence ends with false. The outer container treats that as
    // something to retry and restarts the sequence at its failed step, which is why S1 appears
    // only once in the starts.
    auto inner = Make<NetTaskSequence>({Task("S1"), Task("S2", {Outcome::Error(NetErrorType::Stop), Outcome::Ok()})});
    inner->SetName("inner");
    auto parallel = Make<NetTaskParallel>({Task("A"), inner});
    parallel->Start();
    deliveries.All();
    EXPECT_EQ(deliveries.started, (std::vector<std::string>{"A", "S1", "S2", "S2"}));
    // The inner container reports twice, once for each attempt, but the outer one only when
    // everything is settled.
    EXPECT_EQ(results, (std::vector<std::string>{"inner:false", "inner:true", "NetTaskContainer:true"}));
}

TEST_F(NetTaskParallelTest, AChildThatFinishesInsideItsStartDoesNotEndTheOthers) {
    // An empty nested container reports success inside its own Start, before B is even started.
    auto empty = Make<NetTaskSequence>({});
    empty->SetName("empty");
    auto parallel = Make<NetTaskParallel>({empty, Task("B")});
    parallel->SetName("outer");
    parallel->Start();
    EXPECT_EQ(results, std::vector<std::string>{"empty:true"});
    // Just B is left running. If the container took a finished child with nothing else running as
    // the end, it would stop before B had its turn.
    EXPECT_EQ(parallel->RunningTaskCount(), 1);
    EXPECT_FALSE(parallel->IsStop);
    deliveries.All();
    EXPECT_EQ(results, (std::vector<std::string>{"empty:true", "outer:true"}));

    // When every child finishes inside its start, the container finishes once, after them.
    results.clear();
    // The same container is listed twice, and each start makes it report again, so it appears two
    // times before the outer result.
    auto allEmpty = Make<NetTaskParallel>({empty, empty});
    allEmpty->SetName("empties");
    allEmpty->Start();
    EXPECT_EQ(results, (std::vector<std::string>{"empty:true", "empty:true", "empties:true"}));
}

} // namespace
} // namespace zemra
