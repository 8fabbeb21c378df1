// A red dot that also shows a number: the count of true children of a counting condition
// (NotifyParentConditionCount), handed to the game's UpdateNotifyCount whenever the dot is shown.
// The game's subclass calls Initialize() once it is ready; from then on it behaves as NotifyNode.
// A condition type of another class throws ZemraException. Main thread only.
#pragma once

#include "zemra/notify/detail/toolkit_dot.h"
#include "zemra/notify/notify_node_base.h"
#include "zemra/notify/notify_parent_condition.h"

#include <cstdint>
#include <memory>

namespace zemra {

class NotifyNodeCount : public NotifyNodeBase {
public:
    UIObject *Node() const { return _node.Get(); }
    const std::shared_ptr<NotifyParentConditionCount> &Condition() const { return _condition; }

    // Binds the node and shows or hides the dot at once.
    void Initialize();
    void Notify(bool visible) override;
    void DestroyByManager() override;

protected:
    NotifyNodeCount(UIObject *node, int32_t conditionType);
    virtual void UpdateNotifyCount(int32_t count) = 0;

private:
    detail::ToolkitDot _node;
    std::shared_ptr<NotifyParentConditionCount> _condition;
};

} // namespace zemra
