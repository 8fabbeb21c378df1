// Components for the entity-component tests: each records its hooks in a shared journal, and
// tests can give a component an action to run inside its OnUpdate / OnFixedUpdate.
#pragma once

#include "zemra/ecs/base_component.h"
#include "zemra/ecs/component_pool.h"
#include "zemra/ecs/entity_manager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

enum : int { TypeA = 1, TypeB = 2, TypeC = 3 };

inline std::vector<std::string> &Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Records "<label>.<Hook>"; label defaults to the class name and the entity's slot.
class Recorder : public BaseComponent {
public:
    std::string label;
    std::function<void(Recorder &)> onUpdate, onFixedUpdate;
    bool wantUpdate = true, wantFixedUpdate = false;

    void OnAdd() override {
        NeedUpdate = wantUpdate;
        NeedFixedUpdate = wantFixedUpdate;
        Note("OnAdd");
    }
    void OnEnter() override { Note("OnEnter"); }
    void OnRemove() override { Note("OnRemove"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnUpdate() override {
        Note("OnUpdate");
        if (onUpdate) onUpdate(*this);
    }
    void OnFixedUpdate() override {
        Note("OnFixedUpdate");
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    // Pooled components keep their fields: a reused one starts clean.
    void Recycle() override {
        BaseComponent::Recycle();
        label.clear();
        onUpdate = nullptr;
        onFixedUpdate = nullptr;
        wantUpdate = true;
        wantFixedUpdate = false;
    }

private:
    void Note(const char *hook) { Journal().push_back((label.empty() ? ToString() : label) + "." + hook); }
};

struct RecorderA : Recorder {};
struct RecorderB : Recorder {};
struct RecorderC : Recorder {};

inline std::shared_ptr<ComponentPool> MakePool() {
    auto pool = std::make_shared<ComponentPool>();
    pool->Register<RecorderA>(TypeA).Register<RecorderB>(TypeB).Register<RecorderC>(TypeC);
    return pool;
}

// A manager with A, B, C in the update order and A in the fixed-update order.
inline std::shared_ptr<EntityManager> MakeWorld(const std::string &name = "World", int maxCapacityInPool = 128,
                                                int preload = 0) {
    Journal().clear();
    auto manager = EntityManager::Create(name, MakePool(), maxCapacityInPool, preload);
    manager->ComponentManager().AddComponentUpdateOrder({TypeA, TypeB, TypeC}).AddComponentFixedUpdateOrder(TypeA);
    return manager;
}

template <typename T = RecorderA>
std::shared_ptr<T> Add(EntityManager &manager, Entity &entity, int objectType, std::string label,
                       bool wantUpdate = true) {
    auto component = manager.CreateComponent<T>(objectType);
    component->label = std::move(label);
    component->wantUpdate = wantUpdate;
    entity.AddComponent(component);
    return component;
}

} // namespace zemra::test
