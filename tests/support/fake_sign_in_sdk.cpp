/*
 * Replaces the SDK's default provider for the lifetime of one object, with a gate that the test
 * and the waiting worker share.
 */
#include "support/fake_sign_in_sdk.h"

#include <stdexcept>

namespace zemra::test {

FakeSignInProvider::FakeSignInProvider(std::string openId, bool gated, std::string failure) {
    _gate->open = !gated;
    // The lambda holds its own reference to the gate, so the mutex stays valid for a worker that
    // is still leaving the wait.
    SignInSdk::SetDefaultInstanceProvider([gate = _gate, openId, failure]() -> std::shared_ptr<SignInSdk> {
        {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
        }
        if (!failure.empty()) throw std::runtime_error(failure);
        return std::make_shared<FakeSignInSdk>(openId);
    });
}

FakeSignInProvider::~FakeSignInProvider() {
    Open(); // a worker still waiting must not outlive the test
    SignInSdk::SetDefaultInstanceProvider(nullptr);
}

void FakeSignInProvider::Open() {
    {
        std::lock_guard lock(_gate->mutex);
        _gate->open = true;
    }
    _gate->opened.notify_all();
}

} // namespace zemra::test
