// Holds the sign-in SDK's default instance for the game. The boot starts FetchDefaultInstance()
// once and waits for nothing: the instance is built on the worker pool and stored into Auth on the
// main thread when the job's result arrives, so Auth is only ever touched by the main thread and
// reads null until then. A failed fetch is logged and leaves Auth null. Reset between tests.
#pragma once

#include "zemra/platform/signin/sign_in_sdk.h"
#include "zemra/platform/tasks/task.h"

#include <memory>

namespace zemra {

class AuthSdkStatic {
public:
    static std::shared_ptr<SignInSdk> Auth;

    static Task<> FetchDefaultInstance();
};

} // namespace zemra
