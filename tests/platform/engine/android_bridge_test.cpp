/*
 * Checks that calls to Android classes are served by handlers registered on AndroidBridge, and
 * that a call without a fitting handler throws an error naming what is absent. Most tests go
 * through CallBridgeInit, which takes the activity from a static field and hands it to a static
 * method through two AndroidClass handles. Handlers are shared static state, while
 * OpenClassHandles counts the handles not yet released and so serves as the leak check.
 */
#include "zemra/platform/engine/android_bridge.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Travels inside an AndroidObject and is taken out again with std::any_cast, which needs exactly
// this type and throws on another.
struct Activity {
    std::string name;
};

// What the boot's bridge step does: read the activity, pass it to a static method, release both.
void CallBridgeInit() {
    AndroidClass player(AndroidBridge::PlayerClass);
    AndroidObject activity = player.GetStatic(AndroidBridge::CurrentActivityField);
    AndroidClass bridge("com.zemra.Bridge");
    bridge.CallStatic("INIT", activity);
}

// The player class is used before the bridge class, so with nothing registered the first error
// names the player.
TEST(AndroidBridgeTest, WithoutHandlersEveryCallThrowsAClearError) {
    EXPECT_EQ(test::ThrownMessage(CallBridgeInit),
              "Android class 'zemra.engine.Player' is not available (no handler registered)");
    EXPECT_EQ(test::ThrownMessage([] { AndroidBridge::CallStatic("com.zemra.Bridge", "INIT"); }),
              "Android class 'com.zemra.Bridge' is not available (no handler registered)");
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0);
}

TEST(AndroidBridgeTest, RegisteredHandlersReceiveTheActivity) {
    std::vector<std::string> calls;
    AndroidBridge::RegisterStaticField(AndroidBridge::PlayerClass, AndroidBridge::CurrentActivityField,
                                       [] { return AndroidObject(Activity{"Main"}); });
    // The handler keeps a reference to the local calls vector, so it must not be invoked after
    // this test has ended.
    AndroidBridge::RegisterStaticMethod("com.zemra.Bridge", "INIT", [&](const std::vector<AndroidObject> &args) {
        calls.push_back(std::to_string(args.size()) + " " + std::any_cast<Activity>(args.at(0)).name);
        return AndroidObject(true);
    });
    CallBridgeInit();
    EXPECT_EQ(calls, std::vector<std::string>{"1 Main"});
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0) << "both handles are released";
}

TEST(AndroidBridgeTest, MissingMembersAndFailingHandlersReachTheCaller) {
    // With just the activity field registered, the player half of CallBridgeInit succeeds and the
    // failure moves on to the bridge class. This needs the INIT handler of the previous test to be
    // gone when both run in one process.
    AndroidBridge::RegisterStaticField(AndroidBridge::PlayerClass, AndroidBridge::CurrentActivityField,
                                       [] { return AndroidObject(Activity{}); });
    EXPECT_EQ(test::ThrownMessage(CallBridgeInit),
              "Android class 'com.zemra.Bridge' is not available (no handler registered)");
    // One registered member is enough to make the class known, so the errors below name the method
    // or the field and no longer the class.
    AndroidBridge::RegisterStaticMethod("com.zemra.Bridge", "OTHER", [](const auto &) { return AndroidObject(); });
    EXPECT_EQ(test::ThrownMessage(CallBridgeInit),
              "Android static method 'INIT' of class 'com.zemra.Bridge' is not available (no handler registered)");
    EXPECT_EQ(test::ThrownMessage([] { AndroidBridge::GetStaticObject("com.zemra.Bridge", "x"); }),
              "Android static field 'x' of class 'com.zemra.Bridge' is not available (no handler registered)");
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a handler.
    AndroidBridge::RegisterStaticMethod("com.zemra.Bridge", "INIT", [](const auto &) -> AndroidObject {
        throw ZemraException("java.lang.IllegalStateException: not ready");
    });
    EXPECT_EQ(test::ThrownMessage(CallBridgeInit), "java.lang.IllegalStateException: not ready");
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0) << "handles are released when the call throws";
}

TEST(AndroidBridgeTest, AReleasedHandleRefusesCalls) {
    AndroidBridge::RegisterStaticMethod("c", "m", [](const auto &) { return AndroidObject(1); });
    AndroidClass handle("c");
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 1);
    EXPECT_EQ(std::any_cast<int>(handle.CallStatic("m")), 1);
    handle.Release();
    // A second release does nothing; if it counted again, the number of open handles below would
    // be -1.
    handle.Release();
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0);
    // The handler for "m" is still registered, so this refusal comes from the handle itself.
    EXPECT_EQ(test::ThrownMessage([&] { handle.CallStatic("m"); }), "AndroidClass 'c' was released");
}

TEST(AndroidBridgeTest, TheResetForgetsEveryHandler) {
    AndroidBridge::RegisterStaticMethod("c", "m", [](const auto &) { return AndroidObject(); });
    EXPECT_TRUE(AndroidBridge::HasClass("c"));
    ResetForTests();
    EXPECT_FALSE(AndroidBridge::HasClass("c"));
}

} // namespace
} // namespace zemra
