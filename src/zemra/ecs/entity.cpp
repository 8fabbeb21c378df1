/*
 * Holds the components, tags, counted states and listeners of one entity, and tells components
 * when they join or leave it. Components sit in a vector searched by type. Attaching one runs
 * OnAdd and, if a manager is set, Enter; without a manager, Enter waits for Entity::OnAdd. Single
 * tag changes are passed on to the manager's index. Walks that switch or enter components go over
 * a copy and check membership again before each call, because a hook may change the list.
 */
#include "zemra/ecs/entity.h"

#include "zemra/base/format.h"
#include "zemra/ecs/entity_manager.h"

#include <algorithm>
#include <array>

namespace zemra {

namespace {

// Calls f on each component as they were when the walk began: hooks run by f may add or remove
// components of the same entity. Entities rarely hold many components, so the copy stays on the
// stack.
template <typename F> void ForEachComponent(const Entity::ComponentMap &components, F &&f) {
    // Up to 8 components are copied into the array without a heap allocation; a ninth sends the
    // walk to the vector below. The shared pointers keep a component alive even if a hook detaches
    // it before its turn.
    constexpr size_t inlineCount = 8;
    size_t count = components.size();
    if (count == 0) return;
    if (count <= inlineCount) {
        std::array<std::shared_ptr<BaseComponent>, inlineCount> copy;
        for (size_t i = 0; i < count; ++i) copy[i] = components[i].second;
        for (size_t i = 0; i < count; ++i) f(*copy[i]);
        return;
    }
    std::vector<std::shared_ptr<BaseComponent>> copy;
    copy.reserve(count);
    for (const auto &entry : components) copy.push_back(entry.second);
    for (auto &component : copy) f(*component);
}

} // namespace

// A component that a hook removed during a walk no longer belongs here.
bool Entity::Holds(const BaseComponent &component) const { return GetComponent(component.Type()) == &component; }

BaseComponent *Entity::GetComponent(int componentType) const {
    for (const auto &[type, component] : _components)
        if (type == componentType) return component.get();
    return nullptr;
}

void Entity::AddComponent(std::shared_ptr<BaseComponent> component) {
    if (!component) throw ZemraException("Entity::AddComponent: the component is null");
    int componentType = component->Type();
    if (GetComponent(componentType))
        throw ZemraException(format("{0} already has a component of type {1}; {2} was not added", _id.ToString(),
                                    componentType, component->ToString()));
    // The reference is taken first because component is empty once it has been moved into the
    // list.
    BaseComponent &added = *component;
    _components.emplace_back(componentType, std::move(component));
    // The component is listed and knows its entity before OnAdd runs, so the hook can use both.
    added._entity = this;
    added.OnAdd();
    if (_entityManager) added.Enter();
}

void Entity::RemoveComponent(int componentType) {
    auto it = std::find_if(_components.begin(), _components.end(),
                           [&](const auto &entry) { return entry.first == componentType; });
    if (it == _components.end()) return;
    // Taken out of the list before the callback: a hook that looks up this type finds nothing, and
    // the local pointer keeps the component alive until RemoveFromEntity returns.
    auto component = std::move(it->second);
    _components.erase(it);
    component->RemoveFromEntity();
}

std::vector<std::shared_ptr<BaseComponent>> Entity::GetAllComponents() const {
    std::vector<std::shared_ptr<BaseComponent>> all;
    all.reserve(_components.size());
    for (const auto &entry : _components) all.push_back(entry.second);
    return all;
}

void Entity::RemoveAllComponents() {
    // Taken out first, so components that hooks add meanwhile stay attached.
    ComponentMap removed;
    removed.swap(_components);
    for (auto &entry : removed) entry.second->RemoveFromEntity();
    if (_components.empty()) {
        removed.clear();
        _components.swap(removed); // keeps the storage for the entity's next life
    }
}

void Entity::AddTags(const std::vector<int> &addTags) {
    for (int tag : addTags)
        if (!HasTag(tag)) _tags.push_back(tag);
}

void Entity::AddTag(int tag) {
    if (!HasTag(tag)) _tags.push_back(tag);
    // The manager is told even when the entity already had the tag, which also indexes a tag that
    // AddTags put in while the entity was managed.
    if (_entityManager) _entityManager->AddEntityTag(_id, tag);
}

void Entity::RemoveTag(int tag) {
    auto it = std::find(_tags.begin(), _tags.end(), tag);
    if (it != _tags.end()) _tags.erase(it);
    if (_entityManager) _entityManager->RemoveEntityTag(_id, tag);
}

bool Entity::HasTag(int tag) const { return std::find(_tags.begin(), _tags.end(), tag) != _tags.end(); }

void Entity::AddState(int state) {
    if (!_states) _states.emplace();
    ++(*_states)[state];
}

bool Entity::RemoveState(int state) {
    if (!_states) return false;
    auto it = _states->find(state);
    if (it == _states->end()) return true;
    // With a count of 2, the first call lowers it to 1 and returns false, and the second erases
    // the entry and returns true.
    if (it->second <= 1) {
        _states->erase(it);
        return true;
    }
    --it->second;
    return false;
}

bool Entity::HasState(int state) const {
    if (!_states) return false;
    auto it = _states->find(state);
    return it != _states->end() && it->second >= 1;
}

void Entity::ClearState(int state) {
    if (_states) _states->erase(state);
}

void Entity::ClearAllStates() {
    if (_states) _states->clear();
}

std::shared_ptr<EntityEventListener> Entity::AddEvent(int eventType, EntityEventCallback callback) {
    if (!_eventContainer) _eventContainer = std::make_unique<zemra::EventContainer<EntityEventArgs>>();
    return _eventContainer->AddListener(eventType, std::move(callback));
}

void Entity::RemoveEvent(const std::shared_ptr<EntityEventListener> &eventListener) {
    if (_eventContainer) _eventContainer->RemoveListener(eventListener);
}

void Entity::RemoveAllEvents() {
    if (_eventContainer) _eventContainer->RemoveAllListeners();
}

void Entity::SendEvent(int eventType, EntityEventArgs *eventArgs) {
    if (!_active || !_eventContainer) return;
    // A listener may destroy this entity; a dropped entity must outlive its own dispatch.
    auto keep = weak_from_this().lock();
    _eventContainer->SendEvent(eventType, eventArgs);
}

void Entity::SetActive(bool active) {
    _active = active;
    ForEachComponent(_components, [&](BaseComponent &component) {
        if (Holds(component)) component.SetEnable(active);
    });
}

void Entity::DestroySelf(bool putToTemplatePool) {
    auto keep = weak_from_this().lock();
    // Cleared here because an entity sent to a template pool does not go through Destroy, which
    // would otherwise drop the owner.
    _owner.reset();
    if (_entityManager) _entityManager->DestroyEntity(_id, putToTemplatePool);
}

void Entity::OnAdd(zemra::EntityManager &entityManager) {
    // Set before the walk, so a component that a hook adds meanwhile is entered by AddComponent;
    // the copied list does not contain it, so it is not entered twice.
    _entityManager = &entityManager;
    ForEachComponent(_components, [&](BaseComponent &component) {
        if (Holds(component)) component.Enter();
    });
}

void Entity::Destroy() {
    // Components go first, while their removal hooks can still see the tags, states and manager.
    // The template name is left in place; FillEntity overwrites it on the next use.
    RemoveAllComponents();
    RemoveAllEvents();
    _tags.clear();
    ClearAllStates();
    _entityManager = nullptr;
    _owner.reset();
    _active = false;
    _fromTemplatePool = false;
}

} // namespace zemra
