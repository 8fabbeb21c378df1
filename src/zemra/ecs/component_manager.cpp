/*
 * Runs components type by type in a registered order, with one list per component type for updates
 * and another for fixed updates. Starts and stops that hit the type being run are queued, so its
 * list does not change under the walk, and are applied when the pass ends; for other types they
 * take effect at once. Destruction waits until a component is in neither list, then runs OnDestroy
 * and returns it to the pool. Component names map to type numbers in a table shared by all
 * managers.
 */
#include "zemra/ecs/component_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/detail/reset_on_exit.h"

#include <unordered_map>

namespace zemra {

namespace {

// A function-local table, so names can be registered from static initialisers in other source
// files whatever their order. The reset hook is registered on first use.
std::unordered_map<std::string, int> &ComponentNameToType() {
    static std::unordered_map<std::string, int> names;
    static const bool registered =
        ResetRegistry::Register("ComponentManager._componentNameToType", [] { names.clear(); });
    (void)registered;
    return names;
}

// Null covers a negative type, one past the end, and a gap left by resizing, so callers need only
// one test for "not in the order".
template <typename List> List *ListAt(const std::vector<std::unique_ptr<List>> &lists, int componentType) {
    if (componentType < 0 || static_cast<size_t>(componentType) >= lists.size()) return nullptr;
    return lists[componentType].get();
}

} // namespace

void ComponentManager::AddComponentNameType(const std::string &name, int typeValue) {
    // Registering a name again replaces its earlier type value.
    ComponentNameToType()[name] = typeValue;
}

int ComponentManager::GetComponentTypeValue(const std::string &componentName) {
    int value = 0;
    if (!TryGetComponentTypeValue(componentName, value))
        throw ZemraException("Component name '" + componentName +
                             "' is not registered (ComponentManager::AddComponentNameType)");
    return value;
}

bool ComponentManager::TryGetComponentTypeValue(const std::string &componentName, int &typeValue) {
    auto &names = ComponentNameToType();
    auto it = names.find(componentName);
    // typeValue is left untouched when the name is unknown.
    if (it == names.end()) return false;
    typeValue = it->second;
    return true;
}

ComponentManager::ComponentManager(std::shared_ptr<zemra::ComponentPool> pool) : componentPool(std::move(pool)) {
    if (!componentPool) throw ZemraException("ComponentManager needs a component pool");
    // Room for the usual few deferred changes; the queues grow beyond it when needed.
    _toUpdateComponents.reserve(16);
    _toStopComponents.reserve(16);
    _toFixedUpdateComponents.reserve(16);
    _toFixedStopComponents.reserve(16);
}

// Each pass has its own current type, with -1 meaning idle, so a running Update() does not block
// changes to the fixed-update order, and the reverse.
void ComponentManager::CheckOrderNotRunning(bool fixed) const {
    // The pass walks the order and holds its current list; changing either under it is refused.
    if (fixed ? _currentFixedUpdateComponentType != -1 : _currentUpdateComponentType != -1)
        throw ZemraException(fixed ? "The fixed-update order cannot change while FixedUpdate() runs"
                                   : "The update order cannot change while Update() runs");
}

ComponentManager &ComponentManager::AddComponentUpdateOrder(const std::vector<int> &componentTypes) {
    // Types are added one at a time: if one throws, those before it stay registered.
    for (int componentType : componentTypes) AddComponentUpdateOrder(componentType);
    return *this;
}

ComponentManager &ComponentManager::AddComponentUpdateOrder(int componentType) {
    CheckOrderNotRunning(false);
    if (componentType < 0) throw ZemraException(format("Component type {0} must not be negative", componentType));
    // A second entry would run the type twice per pass and replace its list, losing the components
    // already in it.
    if (ListAt(updatingComponents, componentType))
        throw ZemraException(format("组件类型（{0}:{1}）已经添加到更新列表",
                                    componentPool->GetComponentClassName(componentType), componentType));
    // The vector is indexed by type while the order list holds the sequence: adding type 5 first
    // resizes to 6 and leaves slots 0 to 4 null, and adding type 2 later still runs it after 5.
    if (updatingComponents.size() <= static_cast<size_t>(componentType)) updatingComponents.resize(componentType + 1);
    componentUpdateOrderList.push_back(componentType);
    updatingComponents[componentType] = CreateComponentUpdate(componentType);
    return *this;
}

ComponentManager &ComponentManager::AddComponentFixedUpdateOrder(int componentType) {
    CheckOrderNotRunning(true);
    if (componentType < 0) throw ZemraException(format("Component type {0} must not be negative", componentType));
    if (ListAt(fixedUpdatingComponents, componentType))
        throw ZemraException(format("组件类型（{0}:{1}）已经添加到更新列表",
                                    componentPool->GetComponentClassName(componentType), componentType));
    if (fixedUpdatingComponents.size() <= static_cast<size_t>(componentType))
        fixedUpdatingComponents.resize(componentType + 1);
    componentFixedUpdateOrderList.push_back(componentType);
    fixedUpdatingComponents[componentType] = createComponentFixedUpdate(componentType);
    return *this;
}

void ComponentManager::SetComponentUpdateActive(int componentType, bool active) {
    // A type outside the update order is ignored without an error, unlike starting a component of
    // such a type.
    if (auto *list = ListAt(updatingComponents, componentType)) list->Active = active;
}

void ComponentManager::SetComponentFixedUpdateActive(int componentType, bool active) {
    if (auto *list = ListAt(fixedUpdatingComponents, componentType)) list->Active = active;
}

std::unique_ptr<ComponentUpdate> ComponentManager::CreateComponentUpdate(int componentType) {
    return std::make_unique<ComponentUpdate>(componentType);
}

std::unique_ptr<ComponentFixedUpdate> ComponentManager::createComponentFixedUpdate(int componentType) {
    return std::make_unique<ComponentFixedUpdate>(componentType);
}

std::shared_ptr<BaseComponent> ComponentManager::CreateComponent(int componentObjectType) {
    auto component = componentPool->Get(componentObjectType);
    Prepare(*component);
    return component;
}

// The pool is held through a shared_ptr, so clearing it also affects whoever else holds it.
void ComponentManager::Destroy() { componentPool->Clear(); }

// Throws rather than returning null, so a component that wants updates but whose type was never
// ordered is reported at its start instead of silently not running.
ComponentUpdate &ComponentManager::UpdateListOf(const BaseComponent &component) const {
    auto *list = ListAt(updatingComponents, component.Type());
    if (!list)
        throw ZemraException(format("{0} cannot update: component type {1} is not in the update order",
                                    component.ToString(), component.Type()));
    return *list;
}

ComponentFixedUpdate &ComponentManager::FixedUpdateListOf(const BaseComponent &component) const {
    auto *list = ListAt(fixedUpdatingComponents, component.Type());
    if (!list)
        throw ZemraException(format("{0} cannot fixed-update: component type {1} is not in the fixed-update order",
                                    component.ToString(), component.Type()));
    return *list;
}

void ComponentManager::StartUpdateComponent(BaseComponent &component) {
    // Also covers a component stopped and restarted within one pass: it is still in the list, and
    // ClearStopComponents() will skip it because NeedUpdate is true again.
    if (component._updateId != -1) return;
    auto &list = UpdateListOf(component);
    // Only the running type is deferred. A component of another type joins its list now, so it can
    // still run in this pass if its type comes later in the order.
    if (component.Type() == _currentUpdateComponentType)
        _toUpdateComponents.push_back(component.shared_from_this());
    else
        list.AddComponent(component);
}

void ComponentManager::StartFixedUpdateComponent(BaseComponent &component) {
    if (component._fixedUpdateId != -1) return;
    auto &list = FixedUpdateListOf(component);
    if (component.Type() == _currentFixedUpdateComponentType)
        _toFixedUpdateComponents.push_back(component.shared_from_this());
    else
        list.AddComponent(component);
}

void ComponentManager::StopUpdateComponent(BaseComponent &component) {
    // Covers a component started and stopped within one pass: it is still only queued, and
    // AddUpdateComponents() will drop it because NeedUpdate is false.
    if (component._updateId == -1) return;
    // Removing from the list being walked would disturb the walk, so the component keeps its index
    // until ClearStopComponents(). Callers clear NeedUpdate first, and that function relies on it.
    if (component.Type() == _currentUpdateComponentType)
        _toStopComponents.push_back(component.shared_from_this());
    else
        UpdateListOf(component).RemoveComponent(component);
}

void ComponentManager::StopFixedUpdateComponent(BaseComponent &component) {
    if (component._fixedUpdateId == -1) return;
    if (component.Type() == _currentFixedUpdateComponentType)
        _toFixedStopComponents.push_back(component.shared_from_this());
    else
        FixedUpdateListOf(component).RemoveComponent(component);
}

void ComponentManager::DestroyComponent(BaseComponent &component) {
    // Both lists must be left first. A component removed in its own OnUpdate still has its update
    // index, so it is only marked here and destroyed after the pass.
    if (component._updateId == -1 && component._fixedUpdateId == -1) {
        // Kept alive through the hook and the recycle, whoever held it before.
        auto keep = component.weak_from_this().lock();
        // Runs before recycling, which makes the component forget its entity and manager.
        component.OnDestroy();
        componentPool->Recycle(component);
    } else {
        // The clear functions see this mark when they take the component out of a list, and call
        // back here.
        component.NeedDestroy = true;
    }
}

void ComponentManager::Update() {
    // A paused manager skips the queues as well as the hooks.
    if (Pause) return;
    {
        // Back to "no type" however the pass ends: a hook that threw must not leave later starts
        // and stops deferred to a pass that is over.
        detail::ResetOnExit<int> reset(_currentUpdateComponentType, -1);
        UpdateAllComponents();
    }
    // Runs after the guard's scope, when no type is current, so the changes reach the lists
    // directly. If a hook throws out of the pass, both queues wait for the next one that
    // completes.
    ClearStopComponents();
    AddUpdateComponents();
}

void ComponentManager::FixedUpdate() {
    if (Pause) return;
    {
        // Same guard as in Update(), for the fixed pass's own marker.
        detail::ResetOnExit<int> reset(_currentFixedUpdateComponentType, -1);
        FixedUpdateAllComponents();
    }
    ClearFixedUpdateStopComponents();
    AddFixedUpdateComponents();
}

void ComponentManager::UpdateAllComponents() {
    for (int componentType : componentUpdateOrderList) RunUpdateList(componentType);
}

void ComponentManager::FixedUpdateAllComponents() {
    for (int componentType : componentFixedUpdateOrderList) {
        // Set before the list runs, so that starts and stops from its hooks are recognised as
        // hitting the running list and get queued.
        _currentFixedUpdateComponentType = componentType;
        fixedUpdatingComponents[componentType]->FixedUpdate();
    }
}

void ComponentManager::ClearStopComponents() {
    // Indexes, not iterators: a hook run from here may stop or start components, which no longer
    // defers (no type is current) but must not invalidate the walk either.
    for (size_t i = 0; i < _toStopComponents.size(); ++i) {
        // Copied, not referenced: the component must outlive its removal and OnDestroy, and the
        // vector may reallocate if it grows meanwhile.
        auto component = _toStopComponents[i];
        // Skips a component that was restarted after its stop was queued, and one that has already
        // left the list, such as a second entry for the same component.
        if (component->NeedUpdate || component->_updateId == -1) continue;
        UpdateListOf(*component).RemoveComponent(*component);
        // If the component is still in the fixed-update list, this only marks it again, and the
        // fixed pass finishes the job.
        if (component->NeedDestroy) DestroyComponent(*component);
    }
    _toStopComponents.clear();
}

void ComponentManager::ClearFixedUpdateStopComponents() {
    for (size_t i = 0; i < _toFixedStopComponents.size(); ++i) {
        auto component = _toFixedStopComponents[i];
        // Tests the fixed-update flag and index only; the two kinds of update are started and
        // stopped independently.
        if (component->NeedFixedUpdate || component->_fixedUpdateId == -1) continue;
        FixedUpdateListOf(*component).RemoveComponent(*component);
        if (component->NeedDestroy) DestroyComponent(*component);
    }
    _toFixedStopComponents.clear();
}

void ComponentManager::AddUpdateComponents() {
    for (size_t i = 0; i < _toUpdateComponents.size(); ++i) {
        auto &component = *_toUpdateComponents[i];
        // The state is checked again because it may have changed since queueing: a component
        // stopped meanwhile is dropped, and one queued twice is added once.
        if (component.NeedUpdate && component._updateId == -1) UpdateListOf(component).AddComponent(component);
    }
    // Emptied only after the walk, which also releases the references that kept the queued
    // components alive.
    _toUpdateComponents.clear();
}

void ComponentManager::AddFixedUpdateComponents() {
    for (size_t i = 0; i < _toFixedUpdateComponents.size(); ++i) {
        auto &component = *_toFixedUpdateComponents[i];
        // The same recheck against the fixed-update flag and index.
        if (component.NeedFixedUpdate && component._fixedUpdateId == -1)
            FixedUpdateListOf(component).AddComponent(component);
    }
    _toFixedUpdateComponents.clear();
}

} // namespace zemra
