// The UI of the toolkit window tests, started as the UI module starts it: layers "Back", "Normal"
// and "Pop" (which swallows touches) under a UI scene object, the Shop package behind a memory
// package loader, the binding table loaded, every window class registered.
#pragma once

#include "ui/toolkit/toolkit_windows.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/ui_adapter.h"
#include "zemra/ui/toolkit/ui_initializer.h"
#include "zemra/ui/toolkit/window_container_behaviour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zemra::test {

class ToolkitWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override { StartUI(1080, 2400); }

    // `packageLoader` replaces the memory loader (then `loader` is null).
    void StartUI(int screenWidth, int screenHeight, bool fullIfWide = false,
                 std::shared_ptr<PackageLoaderBase> packageLoader = nullptr) {
        Screen::SetSize(screenWidth, screenHeight);
        uiObject = SceneObject::Create("UI");
        for (auto [name, swallow] : {std::pair{"Back", false}, {"Normal", false}, {"Pop", true}}) {
            auto *layer = SceneObject::Create(name, uiObject);
            layer->AddBehaviour<WindowContainerBehaviour>()->SwallowTouch = swallow;
        }
        if (!packageLoader) {
            loader = std::make_shared<MemoryPackageLoader>();
            loader->packages["Shop"] = ShopPackageJson();
            packageLoader = loader;
        }
        initializer = std::make_unique<UIInitializer>(uiObject, std::make_unique<UIAdapter>(1080, 1920), packageLoader);
        initializer->Init(true, fullIfWide);
        if (loader) UIClassHelper::Load(ShopBindingTable());
        WindowManager::RegisterClass<ShopWnd>();
        WindowManager::RegisterClass<KeptWnd>();
        WindowManager::RegisterClass<CenterWnd>();
        WindowManager::RegisterClass<FullWnd>();
        WindowManager::RegisterClass<TipPop>();
        WindowManager::RegisterClass<DimPop>();
        WindowManager::ResourcePool()->Register<TopBar>();
        Engine::Step(0.016f); // the stage's first report adapts
    }

    template <typename T> std::shared_ptr<T> Show(const std::string &name) {
        WindowManager::ShowWindow(name);
        loader->Answer();
        return WindowManager::GetWindow<T>(name);
    }

    static std::filesystem::path ScreenFile(const std::string &name) {
        auto dir = std::filesystem::path(ZEMRA_BINARY_DIR) / "screens" / "ui";
        std::filesystem::create_directories(dir);
        return dir / name;
    }

    SceneObject *uiObject = nullptr;
    std::shared_ptr<MemoryPackageLoader> loader;
    std::unique_ptr<UIInitializer> initializer;
};

} // namespace zemra::test
