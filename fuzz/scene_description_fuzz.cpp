// Parses arbitrary bytes as a scene description (scenes arrive inside content bundles). The parse
// must either give a description or throw ZemraException; a description then goes through the
// checks a load makes (behaviour types and field values), which may refuse it with ZemraException
// but never crash.
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_description.h"
#include "zemra/platform/engine/scene_manager.h"

#include <cstdint>
#include <string_view>
#include <vector>

using namespace zemra;

namespace {

struct Fields : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    std::vector<bool> flags;
};

const auto registered = BehaviourTypes::Register<Fields>("Fields")
                            .Field("count", &Fields::count)
                            .Field("speed", &Fields::speed)
                            .Field("label", &Fields::label)
                            .Field("flags", &Fields::flags);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    LogConsole::SetStderr(false); // unknown fields are warnings; keep the run quiet
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        SceneDescription description = SceneDescription::Parse(text, "fuzz.scene");
        SceneManager::LoadScene(description, LoadSceneMode::Additive);
    } catch (const ZemraException &) {
    }
    ResetForTests(); // drops the queued load and its behaviours
    return 0;
}
