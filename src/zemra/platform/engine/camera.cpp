/*
 * Registers Camera at load time as a behaviour type whose culling mask a scene description may
 * set.
 */
#include "zemra/platform/engine/camera.h"

#include "zemra/platform/engine/behaviour_types.h"

namespace zemra {

struct CameraFields {
    static bool Register() {
        BehaviourTypes::Register<Camera>("Camera").Field("cullingMask", &Camera::_cullingMask);
        return true;
    }
};

namespace {
const bool registered = CameraFields::Register();
}

} // namespace zemra
