// The update lists of one component type: ComponentUpdate for the frame pass, ComponentFixedUpdate
// for the physics-step pass. A list is an array whose index is stored in the component, so adding
// and removing are constant-time (removal moves the last component into the hole). The list holds
// a reference to each member, so a component removed from its entity while its type's pass runs
// stays valid until the pass ends. Run only by ComponentManager; main thread only.
#pragma once

#include "zemra/ecs/base_component.h"

#include <memory>
#include <vector>

namespace zemra {

template <bool Fixed> class BasicComponentUpdate {
public:
    explicit BasicComponentUpdate(int componentType) : _componentType(componentType) {}
    virtual ~BasicComponentUpdate() = default;
    BasicComponentUpdate(const BasicComponentUpdate &) = delete;
    BasicComponentUpdate &operator=(const BasicComponentUpdate &) = delete;

    // False: the whole list is skipped by the passes (its members stay).
    bool Active = true;

    int ComponentType() const { return _componentType; }
    int Count() const { return static_cast<int>(_components.size()); }
    const std::vector<std::shared_ptr<BaseComponent>> &Components() const { return _components; }

    void AddComponent(BaseComponent &component) {
        _components.push_back(component.shared_from_this());
        Slot(component) = static_cast<int>(_components.size()) - 1;
    }

    void RemoveComponent(BaseComponent &component) {
        int index = Slot(component);
        if (index < 0 || index >= Count() || _components[index].get() != &component) return;
        Slot(component) = -1;
        int last = Count() - 1;
        if (index != last) {
            _components[index] = std::move(_components[last]);
            Slot(*_components[index]) = index;
        }
        _components.pop_back();
    }

    // Calls the hook of every member that still wants it, in list order. The size is read at each
    // step: nothing shortens the list during its own pass, but a misused nested pass must not
    // read past its end.
    void Run() {
        if (!Active) return;
        for (size_t i = 0; i < _components.size(); ++i) {
            // Members live wherever their pool made them: fetching a few ahead hides the misses
            // that a walk over pointers would otherwise take one by one.
            if (i + PrefetchDistance < _components.size()) __builtin_prefetch(_components[i + PrefetchDistance].get());
            BaseComponent &component = *_components[i];
            if constexpr (Fixed) {
                if (component.NeedFixedUpdate && component._fixedUpdateId != -1) component.OnFixedUpdate();
            } else {
                if (component.NeedUpdate && component._updateId != -1) component.OnUpdate();
            }
        }
    }

private:
    static constexpr size_t PrefetchDistance = 8;
    static int &Slot(BaseComponent &component) { return Fixed ? component._fixedUpdateId : component._updateId; }

    int _componentType;
    std::vector<std::shared_ptr<BaseComponent>> _components;
};

class ComponentUpdate : public BasicComponentUpdate<false> {
public:
    using BasicComponentUpdate::BasicComponentUpdate;
    void Update() { Run(); }
};

class ComponentFixedUpdate : public BasicComponentUpdate<true> {
public:
    using BasicComponentUpdate::BasicComponentUpdate;
    void FixedUpdate() { Run(); }
};

} // namespace zemra
