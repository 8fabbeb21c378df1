// A condition that combines its children: Any (true when one child is true, false without
// children) or All (true when every child is true, true without children), read from the
// children's cached results. The manager evaluates parents after the children that changed.
// Main thread only.
#pragma once

#include "zemra/notify/notify_condition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemra {

enum class NotifyCompoundMode : int32_t { Any = 0, All = 1 };

std::string ToString(NotifyCompoundMode mode);

class NotifyParentCondition : public NotifyCondition, public INotifyParentCondition {
public:
    explicit NotifyParentCondition(int32_t type, NotifyCompoundMode compoundMode = NotifyCompoundMode::Any)
        : NotifyCondition(type), _compoundMode(compoundMode) {}
    ~NotifyParentCondition() override;

    std::vector<INotifyCondition *> &Children() override { return _children; }
    void AddCondition(INotifyCondition *childCondition) override;

protected:
    bool Evaluate() override;

    std::vector<INotifyCondition *> _children;
    NotifyCompoundMode _compoundMode;
};

// A parent that counts its true children (always Any): true when the count is above 0.
class NotifyParentConditionCount : public NotifyParentCondition {
public:
    explicit NotifyParentConditionCount(int32_t type) : NotifyParentCondition(type, NotifyCompoundMode::Any) {}

    // Of the last evaluation.
    int32_t NotifyCount() const { return _notifyCount; }

protected:
    bool Evaluate() override;

private:
    int32_t _notifyCount = 0;
};

} // namespace zemra
