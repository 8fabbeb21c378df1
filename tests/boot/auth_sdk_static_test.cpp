/*
 * Checks how a sign-in fetched on a worker thread becomes visible through AuthSdkStatic::Auth. The
 * order in each test matters: start the fetch, wait for the workers to go idle, then step one
 * frame, because that step publishes the result on the main thread.
 */
#include "support/fake_sign_in_sdk.h"
#include "zemra/boot/auth_sdk_static.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(AuthSdkStaticTest, ReadersSeeNullUntilTheWorkersResultReachesTheMainThread) {
    test::FakeSignInProvider provider("player-1", /*gated=*/true);
    auto fetch = AuthSdkStatic::FetchDefaultInstance();
    for (int i = 0; i < 3; ++i) Engine::Step(1.0f / 60); // the worker is still held
    EXPECT_EQ(AuthSdkStatic::Auth, nullptr);
    provider.Open();
    // The worker has finished here, yet the pointer must stay null until the next frame step.
    WorkerPool::WaitIdle();
    EXPECT_EQ(AuthSdkStatic::Auth, nullptr) << "set on the main thread only, from the frame's completions";
    Engine::Step(1.0f / 60);
    ASSERT_NE(AuthSdkStatic::Auth, nullptr);
    EXPECT_EQ(AuthSdkStatic::Auth->OpenId(), "player-1");
}

TEST(AuthSdkStaticTest, AFailedFetchIsLoggedAndLeavesNull) {
    // Created before the fetch so that it is in place when the warning is written.
    LogCapture log;
    test::FakeSignInProvider provider("", false, "service unreachable");
    auto fetch = AuthSdkStatic::FetchDefaultInstance();
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(AuthSdkStatic::Auth, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "service unreachable"));
}

TEST(AuthSdkStaticTest, TheLocalStandInIsAnAnonymousIdentity) {
    // No fake provider is installed in this test, so the fetch ends in the local identity.
    auto fetch = AuthSdkStatic::FetchDefaultInstance();
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    ASSERT_NE(AuthSdkStatic::Auth, nullptr);
    EXPECT_TRUE(AuthSdkStatic::Auth->IsAnonymous());
    EXPECT_EQ(AuthSdkStatic::Auth->OpenId(), "");
    EXPECT_EQ(AuthSdkStatic::Auth->DisplayName(), LocalSignInSdk::LocalName);
}

} // namespace
} // namespace zemra
