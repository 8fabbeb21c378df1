#include "zemra/boot/auth_sdk_static.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/tasks/worker_task.h"

namespace zemra {

std::shared_ptr<SignInSdk> AuthSdkStatic::Auth;

namespace {
const bool registered = ResetRegistry::Register("AuthSdkStatic", [] { AuthSdkStatic::Auth.reset(); });
} // namespace

Task<> AuthSdkStatic::FetchDefaultInstance() {
    // The provider is copied here, on the main thread; the worker only runs the copy.
    SignInSdk::Provider provider = SignInSdk::DefaultInstanceProvider();
    // Named, not a temporary inside the co_await (g++ 12 would destroy the lambda twice).
    Task<std::shared_ptr<SignInSdk>> fetch = RunOnWorkerAsync([provider] { return provider(); });
    try {
        Auth = co_await fetch;
    } catch (const std::exception &e) {
        LogConsole::Warning(std::string("sign-in SDK default instance not available: ") + e.what());
    }
}

} // namespace zemra
