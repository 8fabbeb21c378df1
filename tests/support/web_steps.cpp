#include "support/web_steps.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"

#include <chrono>

namespace zemra::test {

bool StepUntil(const std::function<bool()> &condition, double seconds, float dt) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebClient::Wait(20); // worker completions wake it too
        Engine::Step(dt);
    }
    return true;
}

} // namespace zemra::test
