/*
 * Puts boot screens together for tests from the boot scene's description, with fixed versions,
 * player id and screen size. Build creates the background, then the boot UI, then loads the
 * language and steps one frame. Save draws whatever is on the screen at that moment.
 */
#include "boot_screens.h"

#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/static_main.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/scene_manager.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_renderer.h"

#include <filesystem>

namespace zemra::test {

// Searches only the top-level objects and takes the first match. A missing scene or an unknown
// name throws, so a misspelt name doesn't come back as null.
SceneObject *BuildBootSceneObject(const std::string &name) {
    std::optional<SceneDescription> scene = Resources::LoadScene(StaticMain::BootScene);
    if (!scene) throw ZemraException("no boot scene in " + Resources::Folder());
    for (const ObjectDescription &object : scene->objects)
        if (object.name == name) return SceneManager::Instantiate(object, nullptr, "the boot scene");
    throw ZemraException("the boot scene has no object " + name);
}

StaticBgPanel *BuildBackground() {
    auto *bg = BuildBootSceneObject("StaticBgPanel")->GetBehaviour<StaticBgPanel>();
    bg->Init();
    return bg;
}

void BootScreensTest::SetUp() {
    Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources");
    Application::SetVersion("1.2.0");
    HotUpdateConstConfig::Version = "1.0";
    PlayerPrefs::SetString("PlayerUID", "10086");
    SetScreen(1625, 750);
}

void BootScreensTest::SetScreen(int width, int height, int cutout) {
    Screen::SetSize(width, height);
    // The cutout moves the left edge and narrows the area: 2400 wide with a cutout of 110 gives x
    // = 110 and width 2290.
    Screen::SetSafeArea(Rect{float(cutout), 0, float(width - cutout), float(height)});
}

HotUpdateUIPanelManager *BootScreensTest::Build(LanguageType lang) {
    // Must be stored before LoadLanguage below, which picks the language from it when there is no
    // UserSetting.
    PlayerPrefs::SetInt("LanguageType", static_cast<int>(lang));
    BuildBackground();
    auto *ui = HotUpdateUIPanelManager::Instance();
    ui->Init();
    HotUpdateLanauage::LoadLanguage();
    Engine::Step(1.0f / 60);
    return ui;
}

void BootScreensTest::Save(const std::string &name) {
    auto dir = std::filesystem::path(ZEMRA_BINARY_DIR) / "screens" / "boot";
    std::filesystem::create_directories(dir);
    UIRenderer::RenderScreen().SavePng((dir / (name + ".png")).string());
}

} // namespace zemra::test
