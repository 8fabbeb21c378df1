/*
 * Alternates a bounded wait on the web client with one engine frame until the caller's condition
 * holds or real time runs out.
 */
#include "support/web_steps.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <chrono>

namespace zemra::test {

bool StepUntil(const std::function<bool()> &condition, double seconds, float dt) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        // The condition is tested first, so one that already holds succeeds even with zero
        // seconds.
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebClient::Wait(WorkerPool::InFlight() > 0 ? 2 : 20); // worker completions do not wake the sockets
        Engine::Step(dt);
    }
    return true;
}

} // namespace zemra::test
