#include "support/catalog_content.h"

#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemra::test {

bool CatalogContent::Initialize() {
    OperationHandle init = AssetManager::Initialize("Native");
    if (!StepUntil([&] { return init.IsDone(); })) return false;
    EXPECT_EQ(init.Status(), OperationStatus::Succeeded) << init.Error();
    return init.Status() == OperationStatus::Succeeded;
}

bool CatalogContent::RunUntil(const std::function<bool()> &condition, double seconds) {
    return StepUntil(
        [&] {
            AssetManager::Update();
            return condition();
        },
        seconds);
}

void CatalogContent::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        Engine::Step(1.0f / 60);
        AssetManager::Update();
    }
}

void CatalogContent::BuildAndUse(const std::string &descriptionJson, LoopbackServer *server) {
    std::string error;
    auto description = ContentDescription::Parse(descriptionJson, &error);
    if (!description) throw std::runtime_error(error);
    build = ContentBuilder::Build((dir / "content").string(), *description, (dir / "out").string());
    if (!build.succeeded) throw std::runtime_error(build.error);
    CatalogPaths::Set("StreamingAssets", (dir / "out" / "package").string());
    CatalogPaths::Set("Persistent", (dir / "persistent").string());
    if (!server) return;
    server->ServeFolder(dir / "out" / "cdn");
    CatalogPaths::Set("RemoteLoadPath", server->Url("/addressable"));
}

} // namespace zemra::test
