// A behaviour for zemra-boot's tests, placed by a test's "Launch" scene beside the hello game: on
// its first frame it makes an object and then a newer one, and moves the first under the second,
// as a game that pools objects and parents them under a later container does.
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/hotcode/code_image.h"

namespace late_root {

class LateRoot : public zemra::Behaviour {
public:
    void OnFirstFrame() override {
        zemra::SceneObject *older = zemra::SceneObject::Create("Older");
        zemra::SceneObject *root = zemra::SceneObject::Create("NewerRoot");
        older->SetParent(root);
        zemra::LogConsole::Info("late-root: Older now under NewerRoot");
    }
};

void RegisterTypes() {
    zemra::TypeRegistry::Register<LateRoot>("Late.Root", zemra::TypeKind::Class, {"zemra.Behaviour"});
    zemra::BehaviourTypes::Register<LateRoot>("LateRoot");
}

} // namespace late_root

ZEMRA_CODE_IMAGE("Late.Root", late_root::RegisterTypes);
