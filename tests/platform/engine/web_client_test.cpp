// The web client between frames: a capped frame loop's idle wait runs the transfers without
// delivering them, and an uncapped host's wait wakes for worker completions.
#include "zemra/platform/engine/web_client.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/tasks/worker_pool.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zemra {
namespace {

using Clock = std::chrono::steady_clock;
using test::FilesIn;
using test::LoopbackServer;
using test::ServedResponse;

// Spends idle waits of 10 ms until `condition` holds; false after 20 s of real time.
bool IdleUntil(const std::function<bool()> &condition) {
    auto bound = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > bound) return false;
        WebClient::WaitUntil(Clock::now() + std::chrono::milliseconds(10));
    }
    return true;
}

TEST(WebClientTest, TheIdleWaitRunsQueuedTransfersAndTheNextFrameDeliversThemInSendOrder) {
    LoopbackServer server;
    test::TempDir dir;
    for (const char *name : {"a", "b", "c"}) server.Route(std::string("/") + name, ServedResponse::Body(name));
    WebClient::SetMaxConcurrent(1);
    std::vector<std::string> delivered;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const char *name : {"a", "b", "c"}) {
        requests.push_back(WebRequest::Get(server.Url(std::string("/") + name)));
        requests.back()->SetDownloadFile(dir / name);
        requests.back()->SetCompleted([&delivered, name](WebRequest &) { delivered.push_back(name); });
        requests.back()->Send();
    }
    // A download waiting for a slot holds no temporary file yet.
    EXPECT_EQ(WebClient::QueuedCount(), 2u);
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);

    ASSERT_TRUE(IdleUntil([] { return WebClient::PendingCount() == 3; }));
    EXPECT_EQ(WebClient::QueuedCount(), 0u);
    EXPECT_TRUE(delivered.empty());
    for (auto &r : requests) EXPECT_FALSE(r->IsDone());

    Engine::Step(1.0f / 30);
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "c"}));
    for (auto &r : requests) {
        EXPECT_TRUE(r->Error().empty()) << r->Error();
        EXPECT_TRUE(r->CommitFile());
    }
    EXPECT_EQ(test::ReadFile(dir / "b"), "b");
}

TEST(WebClientTest, TheIdleWaitIsNotForInsideAFrame) {
    bool refused = false;
    Engine::RegisterCompletionPump("idle wait test", [&] {
        try {
            WebClient::WaitUntil(Clock::now());
        } catch (const ZemraException &) {
            refused = true;
        }
    });
    Engine::Step(1.0f / 30);
    Engine::RemoveCompletionPump("idle wait test");
    EXPECT_TRUE(refused);
}

TEST(WebClientTest, AWaitOnTheSocketsReturnsWhenAWorkerJobCompletes) {
    LoopbackServer server;
    server.Route("/slow", ServedResponse::Body("late").Delay(60));
    auto request = WebRequest::Get(server.Url("/slow"));
    request->Send();
    // The request is out: its socket stays quiet until the answer.
    ASSERT_TRUE(test::StepUntil([&] { return server.RequestCount("/slow") == 1; }));
    for (int i = 0; i < 3; ++i) { // and curl's own timers of the connection have run out
        WebClient::Wait(300);
        Engine::Step(1.0f / 60);
    }
    ASSERT_EQ(WebClient::RunningCount(), 1u);
    WorkerPool::Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    auto start = Clock::now();
    WebClient::Wait(30000);
    // Woken by the job, long before the transfer or the wait's own bound could end it.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(WorkerPool::HasCompletion());
    request->Dispose();
}

} // namespace
} // namespace zemra
