// The sign-in SDK the boot fetches once on a worker: SignInSdk is the SDK's default instance, the
// player identity the game signs in with. DefaultInstanceProvider() hands out the function that
// builds it (LocalSignInSdk here: an anonymous local identity; tests install a fake). The provider
// runs on a worker thread, so it must touch nothing the main thread owns. Setting and reading the
// provider is main thread only; it is reset between tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zemra {

class SignInSdk {
public:
    virtual ~SignInSdk() = default;
    // The player's id with the sign-in service; "" for an anonymous identity.
    virtual std::string OpenId() const = 0;
    virtual bool IsAnonymous() const = 0;
    virtual std::string DisplayName() const = 0;

    using Provider = std::function<std::shared_ptr<SignInSdk>()>;
    // The function that builds the default instance (LocalSignInSdk unless one was set).
    static Provider DefaultInstanceProvider();
    // Null restores the local stand-in.
    static void SetDefaultInstanceProvider(Provider provider);
};

// The stand-in on a machine without the platform's sign-in service: one anonymous local identity.
class LocalSignInSdk final : public SignInSdk {
public:
    static constexpr const char *LocalName = "Local player";

    std::string OpenId() const override { return {}; }
    bool IsAnonymous() const override { return true; }
    std::string DisplayName() const override { return LocalName; }
};

} // namespace zemra
