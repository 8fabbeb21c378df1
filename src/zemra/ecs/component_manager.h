// Runs the components of one entity manager: one update list per component type, run in the
// configured order, so every component of a type is updated before the next type. Starting,
// stopping and destroying components while a list runs is safe: changes to the running list wait
// for the end of the pass. Misuse throws ZemraException (an order added twice, an order changed
// during its pass, a component starting to update in a type without a list). Main thread only;
// the rules of a pass are in docs/ecs.md.
#pragma once

#include "zemra/ecs/component_pool.h"
#include "zemra/ecs/component_update.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class ComponentManager {
public:
    // Names of component types, for update orders and component assets. Process-wide.
    static void AddComponentNameType(const std::string &name, int typeValue);
    // Throws ZemraException naming a name never stored.
    static int GetComponentTypeValue(const std::string &componentName);
    static bool TryGetComponentTypeValue(const std::string &componentName, int &typeValue);

    explicit ComponentManager(std::shared_ptr<zemra::ComponentPool> componentPool);
    virtual ~ComponentManager() = default;
    ComponentManager(const ComponentManager &) = delete;
    ComponentManager &operator=(const ComponentManager &) = delete;

    // Appends types to the update order. A type already in it throws
    // "组件类型（{class}:{type}）已经添加到更新列表" and changes nothing.
    ComponentManager &AddComponentUpdateOrder(const std::vector<int> &componentTypes);
    ComponentManager &AddComponentUpdateOrder(int componentType);
    ComponentManager &AddComponentFixedUpdateOrder(int componentType);
    void SetComponentUpdateActive(int componentType, bool active);
    void SetComponentFixedUpdateActive(int componentType, bool active);

    // A component from the pool, enabled and tied to this manager; other fields keep the values
    // they had when it was recycled.
    std::shared_ptr<BaseComponent> CreateComponent(int componentObjectType);
    template <typename T> std::shared_ptr<T> CreateComponent(int componentObjectType) {
        auto component = componentPool->Get<T>(componentObjectType);
        Prepare(*component);
        return component;
    }

    // Drops the idle components of every pool; registrations stay.
    void Destroy();

    zemra::ComponentPool &ComponentPool() const { return *componentPool; }
    // True: Update() and FixedUpdate() do nothing.
    bool Pause = false;

    // Used by the entity manager and the components.
    void DestroyComponent(BaseComponent &component);
    void StartUpdateComponent(BaseComponent &component);
    void StartFixedUpdateComponent(BaseComponent &component);
    void StopUpdateComponent(BaseComponent &component);
    void StopFixedUpdateComponent(BaseComponent &component);
    void Update();
    void FixedUpdate();

protected:
    virtual std::unique_ptr<ComponentUpdate> CreateComponentUpdate(int componentType);
    virtual std::unique_ptr<ComponentFixedUpdate> createComponentFixedUpdate(int componentType);
    virtual void UpdateAllComponents();
    virtual void FixedUpdateAllComponents();
    virtual void ClearStopComponents();
    virtual void ClearFixedUpdateStopComponents();
    virtual void AddUpdateComponents();
    virtual void AddFixedUpdateComponents();

    // Runs one type's list as the current type of the frame pass.
    void RunUpdateList(int componentType) {
        _currentUpdateComponentType = componentType;
        updatingComponents[componentType]->Update();
    }

    std::vector<int> componentUpdateOrderList;
    std::vector<std::unique_ptr<ComponentUpdate>> updatingComponents;
    std::vector<int> componentFixedUpdateOrderList;
    std::vector<std::unique_ptr<ComponentFixedUpdate>> fixedUpdatingComponents;
    std::vector<std::shared_ptr<BaseComponent>> _toUpdateComponents;
    std::vector<std::shared_ptr<BaseComponent>> _toStopComponents;
    std::vector<std::shared_ptr<BaseComponent>> _toFixedUpdateComponents;
    std::vector<std::shared_ptr<BaseComponent>> _toFixedStopComponents;
    int _currentUpdateComponentType = -1;
    int _currentFixedUpdateComponentType = -1;
    std::shared_ptr<zemra::ComponentPool> componentPool;

private:
    void Prepare(BaseComponent &component) {
        component._componentManager = this;
        component._enable = true;
        component.NeedDestroy = false;
    }
    ComponentUpdate &UpdateListOf(const BaseComponent &component) const;
    ComponentFixedUpdate &FixedUpdateListOf(const BaseComponent &component) const;
    void CheckOrderNotRunning(bool fixed) const;
};

} // namespace zemra
