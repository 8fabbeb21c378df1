/*
 * Keeps the two-way links between conditions consistent and computes the results of parent
 * conditions. A parent's Evaluate reads its children's cached CanNotify, so children must be
 * updated first, which NotifyManager does by working from children up to parents. The destructors
 * take a dying condition out of the lists on the other side.
 */
#include "zemra/notify/notify_condition.h"

#include "zemra/notify/notify_manager.h"
#include "zemra/notify/notify_parent_condition.h"

#include <algorithm>

namespace zemra {

NotifyCondition::~NotifyCondition() {
    // A child added twice has two entries on each side; each turn erases one, so both go.
    for (INotifyParentCondition *parent : _parents) {
        auto &siblings = parent->Children();
        auto self = std::find(siblings.begin(), siblings.end(), static_cast<INotifyCondition *>(this));
        if (self != siblings.end()) siblings.erase(self);
    }
}

// Goes by type, so it marks the condition registered under it; an unregistered type is ignored,
// and a call during Update throws.
void NotifyCondition::TryNotify() { NotifyManager::AddUpdateCondition(_type); }

NotifyParentCondition::~NotifyParentCondition() {
    for (INotifyCondition *child : _children) {
        auto &parents = child->Parents();
        auto self = std::find(parents.begin(), parents.end(), static_cast<INotifyParentCondition *>(this));
        if (self != parents.end()) parents.erase(self);
    }
}

void NotifyParentCondition::AddCondition(INotifyCondition *childCondition) {
    childCondition->AddParent(this);
    _children.push_back(childCondition);
}

bool NotifyParentCondition::Evaluate() {
    // With no children, All gives true and Any gives false.
    if (_compoundMode == NotifyCompoundMode::All)
        return std::all_of(_children.begin(), _children.end(), [](INotifyCondition *c) { return c->CanNotify(); });
    return std::any_of(_children.begin(), _children.end(), [](INotifyCondition *c) { return c->CanNotify(); });
}

bool NotifyParentConditionCount::Evaluate() {
    _notifyCount = static_cast<int32_t>(
        std::count_if(_children.begin(), _children.end(), [](INotifyCondition *c) { return c->CanNotify(); }));
    return _notifyCount > 0;
}

std::string ToString(NotifyCompoundMode mode) {
    switch (mode) {
    case NotifyCompoundMode::Any:
        return "Any";
    case NotifyCompoundMode::All:
        return "All";
    }
    return std::to_string(static_cast<int32_t>(mode));
}

} // namespace zemra
