/*
 * Keeps the one process-wide function that builds the sign-in SDK; callers receive a copy of it,
 * so a later set or reset does not change a provider already handed out.
 */
#include "zemra/platform/signin/sign_in_sdk.h"

#include "zemra/base/reset_registry.h"

namespace zemra {
namespace {

std::shared_ptr<SignInSdk> MakeLocal() { return std::make_shared<LocalSignInSdk>(); }

SignInSdk::Provider &Installed() {
    static SignInSdk::Provider provider = MakeLocal;
    return provider;
}

const bool registered = ResetRegistry::Register("SignInSdk", [] { Installed() = MakeLocal; });

} // namespace

SignInSdk::Provider SignInSdk::DefaultInstanceProvider() { return Installed(); }

void SignInSdk::SetDefaultInstanceProvider(Provider provider) {
    Installed() = provider ? std::move(provider) : SignInSdk::Provider(MakeLocal);
}

} // namespace zemra
