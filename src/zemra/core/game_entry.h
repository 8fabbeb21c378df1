// The module host of the running game: a behaviour on a persistent object that initialises the
// game's modules in priority order on its first frame and advances Timer::Global() every frame.
// Main thread only; the start-up order and its failure rule are below.
#pragma once

#include "zemra/core/i_module_entry.h"
#include "zemra/platform/engine/behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace zemra {

class Timer;

// The module host of the running game: a behaviour on a persistent object whose direct children
// carry the game's modules (IModuleEntry). When created it marks its object persistent, sets the
// target frame rate to 30, becomes Instance() and installs a DefaultLogger; on its first frame it
// collects the modules, sorts them by ascending priority and initialises them, then calls OnInit();
// every frame it advances Timer::Global() by the scaled frame delta, then calls OnUpdate(). A
// module whose Init() throws stops the start-up (later modules and OnInit() are skipped) and the
// engine logs the exception. Modules added later are not seen. Main thread only.
class GameEntry : public Behaviour {
public:
    // The last host created while it is alive, else null.
    static GameEntry *Instance();

    // The module registered under exactly the runtime type T (not a base or interface of it), while
    // it is alive; null if none.
    template <typename T> T *GetModule() const {
        auto found = _typeToModules.find(std::type_index(typeid(T)));
        if (found == _typeToModules.end() || !*found->second.life) return nullptr;
        return dynamic_cast<T *>(found->second.module);
    }
    // The modules in initialisation order (alive or not).
    std::vector<IModuleEntry *> Modules() const;

    // A setting for derived hosts; the host itself always asks for 30 frames a second.
    int32_t TargetFPS = 60;

    // The device's id for server requests; empty unless a derived host knows it.
    virtual std::string GetDeviceId() { return {}; }

    void OnCreate() override;
    void OnFirstFrame() override;
    void Update() override;

protected:
    virtual void UpdateTimer();
    // Called once, after every module's Init().
    virtual void OnInit() {}
    // Called every frame after the timer.
    virtual void OnUpdate() {}

    Timer *_timer = nullptr;

private:
    struct Module {
        IModuleEntry *module = nullptr;
        std::shared_ptr<const bool> life; // of the behaviour that implements it
    };
    std::vector<Module> _moduleList;
    std::unordered_map<std::type_index, Module> _typeToModules;
};

} // namespace zemra
