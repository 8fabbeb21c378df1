// What a red-dot condition is to NotifyManager: an id the manager assigns, the game's condition
// type, the parents it feeds, and a cached true/false that UpdateNotify() re-evaluates. Parent
// conditions also list their children. Links between conditions do not own: the manager owns the
// conditions registered with it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace zemra {

class INotifyParentCondition;

class INotifyCondition {
public:
    virtual ~INotifyCondition() = default;

    virtual int32_t Id() const = 0;
    virtual void SetId(int32_t id) = 0;
    virtual int32_t Type() const = 0;
    // Empty until the first AddParent.
    virtual std::vector<INotifyParentCondition *> &Parents() = 0;
    virtual void AddParent(INotifyParentCondition *parent) = 0;
    // Asks for re-evaluation on the next NotifyManager::Update().
    virtual void TryNotify() = 0;
    // The cached result of the last UpdateNotify().
    virtual bool CanNotify() const = 0;
    virtual void UpdateNotify() = 0;
};

// Virtual base: a parent condition class derives both from a condition base and from this.
class INotifyParentCondition : public virtual INotifyCondition {
public:
    virtual std::vector<INotifyCondition *> &Children() = 0;
    // Links both ways: the child gets this as a parent, this gets the child at the end.
    virtual void AddCondition(INotifyCondition *childCondition) = 0;
};

} // namespace zemra
