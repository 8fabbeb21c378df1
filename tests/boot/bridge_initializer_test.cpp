/*
 * Tests the behaviour that passes the current Android activity to a bridge class when it starts.
 * The Android side is faked by registering a static field and a static method; adding the
 * behaviour to a scene object and stepping one frame then triggers the call. Both tests end by
 * checking that no class handle stays open, on success as well as on failure.
 */
#include "zemra/base/reset_registry.h"
#include "zemra/boot/bridge_initializer.h"
#include "zemra/platform/engine/android_bridge.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemra {
namespace {

TEST(BridgeInitializerTest, HandsTheCurrentActivityToInitAndReleasesBothClasses) {
    LogCapture log;
    std::vector<std::string> received;
    AndroidBridge::RegisterStaticField(AndroidBridge::PlayerClass, AndroidBridge::CurrentActivityField,
                                       [] { return AndroidObject(std::string("activity-1")); });
    // Captures received by reference, so the argument can be checked after the frame.
    AndroidBridge::RegisterStaticMethod(BridgeInitializer::BridgeClass, BridgeInitializer::InitMethod,
                                        [&](const std::vector<AndroidObject> &args) {
                                            for (const auto &a : args) received.push_back(std::any_cast<std::string>(a));
                                            return AndroidObject(42);
                                        });
    SceneObject::Create("Bridge")->AddBehaviour<BridgeInitializer>();
    Engine::Step(1.0f / 60);
    // Comparing the whole vector proves that INIT ran exactly once, with the activity as its only
    // argument.
    EXPECT_EQ(received, std::vector<std::string>{"activity-1"});
    EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Bridge INIT called successfully."));
}

TEST(BridgeInitializerTest, AFailingCallIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char *name;
        bool registerBridge;
        std::string expected;
    };
    for (const Case &c : {Case{"no bridge on this machine", false,
                               "Error calling Bridge INIT: Android class 'zemra.engine.Player' is not available"},
                          Case{"INIT throws", true, "Error calling Bridge INIT: bridge refused"}}) {
        SCOPED_TRACE(c.name);
        // The first case relies on the player class being absent, so each round resets the statics
        // before it registers anything.
        ResetForTests();
        LogCapture log;
        if (c.registerBridge) {
            // A plain 1 will do as the activity, because the fake INIT throws without looking at
            // its arguments.
            AndroidBridge::RegisterStaticField(AndroidBridge::PlayerClass, AndroidBridge::CurrentActivityField,
                                               [] { return AndroidObject(1); });
            AndroidBridge::RegisterStaticMethod(BridgeInitializer::BridgeClass, BridgeInitializer::InitMethod,
                                                [](const std::vector<AndroidObject> &) -> AndroidObject {
                                                    throw std::runtime_error("bridge refused");
                                                });
        }
        SceneObject::Create("Bridge")->AddBehaviour<BridgeInitializer>();
        // The exception must not escape from Step; it has to arrive as a log entry instead.
        Engine::Step(1.0f / 60);
        auto errors = log.Messages(LogLevel::Error);
        // Exactly one error is required, which also makes errors[0] valid below.
        ASSERT_EQ(errors.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may carry more text after it.
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
        EXPECT_EQ(AndroidBridge::OpenClassHandles(), 0);
    }
}

} // namespace
} // namespace zemra
