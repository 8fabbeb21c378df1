#include "support/sample_game_content.h"

#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/json_value.h"

#include <filesystem>

namespace zemra::test {

namespace fs = std::filesystem;

SampleGameContent::SampleGameContent() {
    const fs::path sample = fs::path(ZEMRA_BINARY_DIR) / "sample-game";
    fs::copy(sample / "content", dir / "content", fs::copy_options::recursive);
    JsonValue project = JsonValue::Parse(Files::ReadAllText((sample / "game.json").string()));
    JsonValue description = JsonValue::NewObject();
    description.Set("groups", project.At("content").At("groups"));
    BuildAndUse(description.ToJson(), &server);
}

} // namespace zemra::test
