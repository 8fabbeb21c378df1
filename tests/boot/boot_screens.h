// The boot screens of a test: the built-in boot content (built into <build>/boot-resources), the
// background (and the splash) built from the boot scene's own description, the boot UI created as
// the boot creates it, a chosen language and screen.
#pragma once

#include "support/app_folders.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/language_type.h"
#include "zemra/boot/static_bg_panel.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <string>

namespace zemra::test {

// One object of the built-in boot scene ("StaticBgPanel", "SplashPanel"), built now as the scene
// builds it (the resources folder must hold the boot content).
SceneObject *BuildBootSceneObject(const std::string &name);
// The background from the boot scene, set up at once as its first frame would.
StaticBgPanel *BuildBackground();

class BootScreensTest : public testing::Test {
public:
    void SetUp() override;
    // Screen size (and a safe area of the whole screen minus `cutout` pixels on the left).
    void SetScreen(int width, int height, int cutout = 0);
    // The background, the boot UI and the texts in `lang`, as the boot builds them.
    HotUpdateUIPanelManager *Build(LanguageType lang = LanguageType::ZH_CN);
    // Renders the screen into <build>/screens/boot/<name>.png.
    void Save(const std::string &name);

    AppFolders _folders;
    LogCapture _log;
};

} // namespace zemra::test
