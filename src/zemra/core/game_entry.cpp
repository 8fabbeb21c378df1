#include "zemra/core/game_entry.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/default_logger.h"
#include "zemra/core/logger.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/time.h"
#include "zemra/runtime/timer.h"

#include <algorithm>

namespace zemra {
namespace {

WeakHandle<GameEntry> &InstanceSlot() {
    static WeakHandle<GameEntry> instance;
    static const bool registered = ResetRegistry::Register("GameEntry.Instance", [] { instance.Reset(); });
    (void)registered;
    return instance;
}

// Scenes place the host by this name.
const auto registered = BehaviourTypes::Register<GameEntry>("GameEntry").Field("TargetFPS", &GameEntry::TargetFPS);

} // namespace

GameEntry *GameEntry::Instance() { return InstanceSlot().Get(); }

std::vector<IModuleEntry *> GameEntry::Modules() const {
    std::vector<IModuleEntry *> modules;
    for (const Module &m : _moduleList) modules.push_back(m.module);
    return modules;
}

void GameEntry::OnCreate() {
    Object()->MarkPersistent();
    Time::SetTargetFrameRate(30);
    InstanceSlot() = WeakHandle<GameEntry>(this);
    Logger::SetLogger(std::make_shared<DefaultLogger>());
}

void GameEntry::OnFirstFrame() {
    _timer = &Timer::Global();
    _moduleList.clear();
    for (SceneObject *child : Object()->Children()) {
        for (Behaviour *behaviour : child->Behaviours()) {
            auto *module = dynamic_cast<IModuleEntry *>(behaviour);
            if (module == nullptr) continue;
            Module entry{module, behaviour->LifeToken()};
            _moduleList.push_back(entry);
            _typeToModules[std::type_index(typeid(*module))] = entry;
            // One module per child: a second IModuleEntry behaviour on the same object is ignored.
            break;
        }
    }
    // Priorities 5, -1 and 0 initialise as -1, 0, 5; std::sort is not stable, so equal priorities
    // have no guaranteed order.
    std::sort(_moduleList.begin(), _moduleList.end(),
              [](const Module &x, const Module &y) { return x.module->Priority() < y.module->Priority(); });
    for (const Module &m : _moduleList) m.module->Init();
    OnInit();
}

void GameEntry::Update() {
    UpdateTimer();
    OnUpdate();
}

void GameEntry::UpdateTimer() {
    if (_timer != nullptr) _timer->Update(Time::DeltaTime());
}

} // namespace zemra
