// The base of the game's red-dot conditions: a condition type given at construction, a cached
// result that UpdateNotify() fills from the game's Evaluate(), and TryNotify() asking the manager
// for a re-evaluation. A condition that goes away unlinks itself from its parents and children, so
// no link outlives it. Main thread only.
#pragma once

#include "zemra/notify/i_notify_condition.h"

#include <cstdint>
#include <vector>

namespace zemra {

// Metadata a game's condition class may carry to say which condition type it implements.
struct NotifyAttribute {
    constexpr explicit NotifyAttribute(int32_t conditionType) : ConditionType(conditionType) {}
    int32_t ConditionType;
};

class NotifyCondition : public virtual INotifyCondition {
public:
    explicit NotifyCondition(int32_t type) : _type(type) {}
    NotifyCondition(const NotifyCondition &) = delete;
    NotifyCondition &operator=(const NotifyCondition &) = delete;
    ~NotifyCondition() override;

    int32_t Id() const override { return _id; }
    void SetId(int32_t id) override { _id = id; }
    int32_t Type() const override { return _type; }
    std::vector<INotifyParentCondition *> &Parents() override { return _parents; }
    void AddParent(INotifyParentCondition *parent) override { _parents.push_back(parent); }
    // Marks this condition's type for the next NotifyManager::Update().
    void TryNotify() override;
    bool CanNotify() const override { return _lastCanNotify; }
    void UpdateNotify() override { _lastCanNotify = Evaluate(); }

protected:
    virtual bool Evaluate() = 0;

private:
    int32_t _id = -1; // -1 until the manager registers it
    int32_t _type;
    std::vector<INotifyParentCondition *> _parents;
    bool _lastCanNotify = false;
};

} // namespace zemra
