/*
 * Drives NotifyManager::Update() from a repeating timer and publishes the current module through
 * one static slot. Init() fills the slot and starts the timer, and SetEnable() acts on that timer
 * through the stored id. OnDestroy() stops it and gives up the slot.
 */
#include "zemra/notify/notify_module.h"

#include "zemra/base/reset_registry.h"
#include "zemra/notify/notify_manager.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/runtime/timer.h"

namespace zemra {
namespace {

NotifyModule *&InstanceSlot() {
    static NotifyModule *instance = nullptr;
    // Runs once, on the first call; the callback needs no capture because instance is static.
    static const bool registered = ResetRegistry::Register("NotifyModule.Instance", [] { instance = nullptr; });
    (void)registered;
    return instance;
}

} // namespace

// Scenes place the module by this name; the host's start-up order is its priority.
const bool NotifyModule::_sceneType = (BehaviourTypes::Register<NotifyModule>("NotifyModule")
                                           .Field("Interval", &NotifyModule::Interval)
                                           .Field("_priority", &NotifyModule::_priority),
                                       true);

NotifyModule *NotifyModule::Instance() { return InstanceSlot(); }

void NotifyModule::Init() {
    InstanceSlot() = this;
    Timer::Global().StopTimer(_updateTimerId); // a second Init keeps one timer
    _updateTimerId = Timer::Global().StartTimer([] { NotifyManager::Update(); }, Interval, -1);
    // Matches the new timer: a flag left false would make the next SetEnable(false) return early
    // without pausing it.
    _enabled = true;
}

void NotifyModule::SetEnable(bool enable) {
    if (enable == _enabled) return;
    _enabled = enable;
    if (enable)
        Timer::Global().ResumeTimer(_updateTimerId);
    else
        Timer::Global().PauseTimer(_updateTimerId);
}

void NotifyModule::OnDestroy() {
    Timer::Global().StopTimer(_updateTimerId);
    // If module B ran Init() after A, destroying A leaves B in the slot.
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

} // namespace zemra
