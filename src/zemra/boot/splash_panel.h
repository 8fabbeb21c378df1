// The splash: a behaviour of the boot scene, placed with the UIPanel that shows the splash
// component. On its first frame it centres the component's contents on the screen and starts a
// routine that destroys its own scene object (and so the panel) after 2 seconds of scaled time.
// Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/tasks/task.h"

namespace zemra {

class SplashPanel : public Behaviour {
public:
    static constexpr const char *ComponentName = "Splash";
    static constexpr int LifetimeMs = 2000;

    void OnFirstFrame() override;

private:
    static Task<> RemoveLater(SceneObject *object);
};

} // namespace zemra
