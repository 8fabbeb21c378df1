/*
 * Registers the behaviour by name when the code loads, then makes the one static bridge call on
 * the first frame.
 */
#include "zemra/boot/bridge_initializer.h"

#include "zemra/platform/engine/android_bridge.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {
namespace {
const bool registered = [] {
    BehaviourTypes::Register<BridgeInitializer>("BridgeInitializer");
    return true;
}();
} // namespace

void BridgeInitializer::OnFirstFrame() {
    // All the platform calls share one try, so a std::exception from a class lookup, the activity
    // read or the call itself skips the remaining steps and ends in the logged error.
    try {
        AndroidClass player(AndroidBridge::PlayerClass);
        AndroidObject activity = player.GetStatic(AndroidBridge::CurrentActivityField);
        AndroidClass bridge(BridgeClass);
        bridge.CallStatic(InitMethod, activity);
        bridge.Release();
        player.Release();
        LogConsole::Info("Bridge INIT called successfully.");
    } catch (const std::exception &e) {
        LogConsole::Error(std::string("Error calling Bridge INIT: ") + e.what());
    }
}

} // namespace zemra
