/*
 * Keeps a component's wish to be updated (NeedUpdate, NeedFixedUpdate) in step with its manager's
 * update lists. Starting and stopping set the flag first and then tell the manager, which may act
 * later if that type is being run. Without a manager only the flag changes, and Enter() acts on it
 * once there is one.
 */
#include "zemra/ecs/base_component.h"

#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/entity.h"

namespace zemra {

namespace detail {

void ThrowWrongComponentClass(const BaseComponent &component, int componentType, const std::string &wanted) {
    throw ZemraException(format("The component of type {0} is a {1}, not a {2}", componentType,
                                TypeName(component), wanted));
}

} // namespace detail

BaseComponent *BaseComponent::GetComponent(int componentType) const {
    return _entity ? _entity->GetComponent(componentType) : nullptr;
}

void BaseComponent::StartUpdate() {
    // A start asked for while disabled is dropped, not remembered for the next enable.
    if (!_enable || NeedUpdate) return;
    NeedUpdate = true;
    if (_componentManager) _componentManager->StartUpdateComponent(*this);
}

void BaseComponent::StopUpdate() {
    if (!NeedUpdate) return;
    NeedUpdate = false;
    if (_componentManager) _componentManager->StopUpdateComponent(*this);
}

void BaseComponent::StartFixedUpdate() {
    if (!_enable || NeedFixedUpdate) return;
    NeedFixedUpdate = true;
    if (_componentManager) _componentManager->StartFixedUpdateComponent(*this);
}

void BaseComponent::StopFixedUpdate() {
    if (!NeedFixedUpdate) return;
    NeedFixedUpdate = false;
    if (_componentManager) _componentManager->StopFixedUpdateComponent(*this);
}

void BaseComponent::SetEnable(bool enable) {
    if (_enable == enable) return;
    if (!enable) {
        // Saved before the stops below clear both flags, since enabling restarts from these
        // copies.
        _beforeDisableNeedUpdate = NeedUpdate;
        _beforeDisableNeedFixedUpdate = NeedFixedUpdate;
        _enable = false;
        StopUpdate();
        StopFixedUpdate();
        OnDisable();
    } else {
        // Must come before the restarts, because StartUpdate() and StartFixedUpdate() return at
        // once while _enable is false.
        _enable = true;
        if (_beforeDisableNeedUpdate) StartUpdate();
        if (_beforeDisableNeedFixedUpdate) StartFixedUpdate();
        OnEnable();
    }
}

std::string BaseComponent::ToString() const { return format("{0}({1})", TypeName(*this), _type); }

void BaseComponent::Recycle() {
    _componentManager = nullptr;
    _entity = nullptr;
}

void BaseComponent::Enter() {
    if (_componentManager) {
        // Flags set earlier, for example in OnAdd, had no list to join yet; StartUpdate() would
        // return early here because the flag is already set, so the manager is called directly.
        if (NeedUpdate) _componentManager->StartUpdateComponent(*this);
        if (NeedFixedUpdate) _componentManager->StartFixedUpdateComponent(*this);
    }
    OnEnter();
}

void BaseComponent::RemoveFromEntity() {
    if (NeedUpdate) {
        NeedUpdate = false;
        if (_componentManager) _componentManager->StopUpdateComponent(*this);
    }
    if (NeedFixedUpdate) {
        NeedFixedUpdate = false;
        if (_componentManager) _componentManager->StopFixedUpdateComponent(*this);
    }
    // The entity and manager links are still set during this hook; they are dropped only when the
    // component is recycled.
    OnRemove();
    // Has to stay last: the component may go back to its pool inside this call.
    if (_componentManager) _componentManager->DestroyComponent(*this);
}

} // namespace zemra
