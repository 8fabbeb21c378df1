/*
 * Registers two entries with the Android bridge that share this process's pid: one hands out the
 * activity, the other checks that it gets the same one back.
 */
#include "linux_bridge.h"

#include "zemra/boot/bridge_initializer.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/android_bridge.h"

#include <unistd.h>

namespace zemra {

void RegisterLinuxBridge() {
    const int pid = static_cast<int>(getpid());
    AndroidBridge::RegisterStaticField(AndroidBridge::PlayerClass, AndroidBridge::CurrentActivityField,
                                       [pid] { return AndroidObject(LinuxActivity{pid}); });
    AndroidBridge::RegisterStaticMethod(
        BridgeInitializer::BridgeClass, BridgeInitializer::InitMethod, [pid](const std::vector<AndroidObject> &args) {
            // Another argument count or type leaves a null pointer here, because any_cast on a
            // pointer does not throw; that and a different pid both end in the exception.
            const auto *activity = args.size() == 1 ? std::any_cast<LinuxActivity>(&args[0]) : nullptr;
            if (!activity || activity->pid != pid)
                throw ZemraException(std::string(BridgeInitializer::BridgeClass) + "." + BridgeInitializer::InitMethod +
                                     " expects the current activity as its only argument");
            return AndroidObject();
        });
}

} // namespace zemra
