/*
 * Brings the UI up in a fixed order: window manager, screen adaptation, window containers, group
 * order. The base Init drives the sequence and asks virtual methods for the parts; UIInitializer
 * supplies them and adds its component configuration at the end.
 */
#include "zemra/ui/toolkit/ui_initializer.h"

#include "zemra/core/logger.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/ui_container.h"
#include "zemra/ui/toolkit/window_container_behaviour.h"
#include "zemra/ui/toolkit/window_resource_pool.h"

namespace zemra {

void UIInitializerBase::Init(bool reAdaptWhenScreenResize, bool fullIfWideScreen) {
    WindowManager::Initialize(GetUIContainer(), GetWindowResourcePool());
    UIAdapterBase *adapter = GetUIAdapter();
    // Both options are set before Apply, so the first adaptation already runs with them.
    adapter->ReAdaptWhenScreenResize = reAdaptWhenScreenResize;
    adapter->FullIfWideScreen = fullIfWideScreen;
    adapter->Apply();
    InitWindowContainers();
    WindowManager::UpdateGroups();
}

// The adapter is owned here, so the pointer from GetUIAdapter is valid as long as the initializer;
// root is not owned and must still exist when Init runs.
UIInitializer::UIInitializer(SceneObject *root, std::unique_ptr<UIAdapterBase> uiAdapter,
                             std::shared_ptr<PackageLoaderBase> packageLoader)
    : _root(root), _uiAdapter(std::move(uiAdapter)),
      _windowResourcePool(std::make_shared<WindowResourcePool>(std::move(packageLoader))) {}

void UIInitializer::Init(bool reAdaptWhenScreenResize, bool fullIfWideScreen) {
    UIInitializerBase::Init(reAdaptWhenScreenResize, fullIfWideScreen);
    ConfigUIComponents();
}

std::shared_ptr<IUIContainer> UIInitializer::GetUIContainer() { return std::make_shared<UIContainer>(); }

void UIInitializer::InitWindowContainers() {
    Logger::Log("初始化WindowContainers");
    // Without a root no container is initialized, and only the group update below runs.
    if (_root) {
        for (auto *behaviour : _root->GetBehavioursInSubtree<WindowContainerBehaviour>(true)) {
            Logger::Log("\t" + behaviour->Name());
            behaviour->Init();
        }
    }
    WindowManager::UpdateGroups();
}

} // namespace zemra
