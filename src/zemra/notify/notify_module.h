// The hosted module that refreshes the red dots: from Init() (called by the module host) it runs
// NotifyManager::Update() on a repeating timer of Timer::Global(), every Interval seconds of timer
// time. SetEnable pauses and resumes that timer. The timer ends with the module. Main thread only.
#pragma once

#include "zemra/core/module_base.h"
#include "zemra/runtime/timer_id.h"

namespace zemra {

class NotifyModule : public ModuleBase {
public:
    // The module that ran Init() last, while it exists; else null.
    static NotifyModule *Instance();

    // Seconds between refreshes; read by Init().
    float Interval = 0.5f;

    void Init() override;
    // Enabling an enabled module, or disabling a disabled one, changes nothing.
    void SetEnable(bool enable);

    void OnDestroy() override;

private:
    // Registers the scene type "NotifyModule" (fields "Interval" and "_priority").
    static const bool _sceneType;

    TimerId _updateTimerId;
    bool _enabled = true;
};

} // namespace zemra
