#include "support/web_steps.h"

#include "zemra/platform/engine/web_client.h"

#include <chrono>

namespace zemra::test {

bool PollWebUntil(const std::function<bool()> &condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebClient::Wait(20);
        WebClient::Poll();
    }
    return true;
}

} // namespace zemra::test
