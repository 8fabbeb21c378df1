// A sign-in SDK for tests: the provider it installs either fails with a message or builds a
// FakeSignInSdk, after the test opens its gate (a delay the test controls, without sleeping).
#pragma once

#include "zemra/platform/signin/sign_in_sdk.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace zemra::test {

class FakeSignInSdk final : public SignInSdk {
public:
    explicit FakeSignInSdk(std::string openId) : _openId(std::move(openId)) {}
    std::string OpenId() const override { return _openId; }
    bool IsAnonymous() const override { return false; }
    std::string DisplayName() const override { return "Fake " + _openId; }

private:
    std::string _openId;
};

class FakeSignInProvider {
public:
    // Installs the provider: it builds FakeSignInSdk(openId), or throws `failure` when set.
    // With `gated`, the worker waits in the provider until Open().
    FakeSignInProvider(std::string openId, bool gated = false, std::string failure = {});
    ~FakeSignInProvider();
    FakeSignInProvider(const FakeSignInProvider &) = delete;
    FakeSignInProvider &operator=(const FakeSignInProvider &) = delete;

    void Open();

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> _gate = std::make_shared<Gate>();
};

} // namespace zemra::test
