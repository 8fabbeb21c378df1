/*
 * Edits and queries the scene tree: a node holds its own links, flags and local values, while
 * creation, scene membership and active-state changes go through EngineCore. Adding behaviours and
 * reparenting first pass CheckAlive, which throws once _destroying is set. World values are
 * computed on request by walking up the parents, so a move leaves no cached position or scale to
 * update.
 */
#include "zemra/platform/engine/scene_object.h"

#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/detail/engine_core.h"

#include <algorithm>

namespace zemra {

SceneObject::SceneObject(std::string name) : _name(std::move(name)), _life(std::make_shared<bool>(true)) {}

SceneObject::~SceneObject() {
    // Deletion recurses through the children, so a node deleted on its own must first leave its
    // parent's list, or the parent's destructor would delete it again.
    for (Behaviour *b : _behaviours) delete b;
    for (SceneObject *c : _children) delete c;
}

SceneObject *SceneObject::Create(std::string name, SceneObject *parent) {
    if (parent) parent->CheckAlive("Create (as parent)");
    return detail::EngineCore::NewObject(std::move(name), parent);
}

SceneObject *SceneObject::Find(const std::string &name) {
    for (SceneObject *o : detail::EngineCore::ObjectList()) {
        if (o && o->IsAlive() && o->_activeInHierarchy && o->_name == name) return o;
    }
    return nullptr;
}

void SceneObject::CheckAlive(const char *operation) const {
    if (_destroying) throw ZemraException(std::string(operation) + " on a destroyed scene object '" + _name + "'");
}

void SceneObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    detail::EngineCore::AddBehaviour(this, std::move(behaviour));
}

Behaviour *SceneObject::AddBehaviour(const std::string &typeName, const DataNode *fields) {
    CheckAlive("AddBehaviour");
    std::unique_ptr<Behaviour> behaviour = BehaviourTypes::Create(typeName, fields);
    Behaviour *raw = behaviour.get();
    Attach(std::move(behaviour));
    return raw;
}

void SceneObject::SetActive(bool active) {
    // An object being destroyed still records the flag, but its subtree is not refreshed.
    if (_activeSelf == active || _destroying) {
        _activeSelf = active;
        return;
    }
    _activeSelf = active;
    detail::EngineCore::RefreshSubtree(this);
}

SceneObject *SceneObject::Root() {
    SceneObject *o = this;
    while (o->_parent) o = o->_parent;
    return o;
}

void SceneObject::SetParent(SceneObject *parent) {
    CheckAlive("SetParent");
    if (parent == _parent) return;
    if (parent) {
        parent->CheckAlive("SetParent (as parent)");
        // The walk starts at the new parent itself, so parenting to oneself is caught too. With A
        // over B over C, moving A under C visits C, B, A and throws before any link has changed.
        for (SceneObject *a = parent; a; a = a->_parent) {
            if (a == this) throw ZemraException("SetParent would make '" + _name + "' its own ancestor");
        }
    }
    detail::EngineCore::Detach(this);
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        detail::EngineCore::SetSceneOfSubtree(this, parent->_scene);
    } else {
        // A detached object keeps its scene id, so it becomes a root of its current scene, not of
        // the active one.
        detail::EngineCore::AddRoot(this, _scene);
    }
    // Runs last because the active state depends on the new ancestors.
    detail::EngineCore::RefreshSubtree(this);
}

Vec3 SceneObject::Position() const {
    if (!_parent) return _localPosition;
    // On one axis, parent position 10, parent scale 2 and local 3 give 10 + 2 * 3 = 16.
    Vec3 base = _parent->Position(), scale = _parent->Scale();
    return {base.x + scale.x * _localPosition.x, base.y + scale.y * _localPosition.y,
            base.z + scale.z * _localPosition.z};
}

Vec3 SceneObject::Scale() const {
    if (!_parent) return _localScale;
    Vec3 scale = _parent->Scale();
    return {scale.x * _localScale.x, scale.y * _localScale.y, scale.z * _localScale.z};
}

std::vector<Behaviour *> SceneObject::Behaviours() const {
    std::vector<Behaviour *> live;
    for (Behaviour *b : _behaviours) {
        if (!b->_destroying) live.push_back(b);
    }
    return live;
}

} // namespace zemra
