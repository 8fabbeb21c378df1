// A code image the hot-code tests load: it registers its module, and a behaviour type that scenes
// can name, as game code does.
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/hotcode/code_image.h"

namespace test_image {

class Greeter : public zemra::Behaviour {
public:
    std::string greeting = "hello";
    void Update() override { zemra::LogConsole::Info("Greeter on " + Name() + " says " + greeting); }
};

void RegisterTypes() {
    zemra::TypeRegistry::Register<Greeter>("Test.Good", zemra::TypeKind::Class, {"zemra.Behaviour"});
    zemra::BehaviourTypes::Register<Greeter>("Greeter").Field("greeting", &Greeter::greeting);
}

} // namespace test_image

ZEMRA_CODE_IMAGE("Test.Good", test_image::RegisterTypes);
