// The code the end-to-end tests add in a hot update: one behaviour that the updated "Launch" scene
// places and that says so on its first frame, so a boot shows that the new code and the new scene
// both arrived.
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/hotcode/code_image.h"

namespace e2e_patch {

class E2EPatch : public zemra::Behaviour {
public:
    void OnFirstFrame() override { zemra::LogConsole::Info("e2e-patch: the hot update's code runs in Launch"); }
};

void RegisterTypes() {
    zemra::TypeRegistry::Register<E2EPatch>("E2E.Patch", zemra::TypeKind::Class, {"zemra.Behaviour"});
    zemra::BehaviourTypes::Register<E2EPatch>("E2EPatch");
}

} // namespace e2e_patch

ZEMRA_CODE_IMAGE("E2E.Patch", e2e_patch::RegisterTypes);
