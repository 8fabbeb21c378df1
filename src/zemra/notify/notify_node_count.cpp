/*
 * Sets up a counting dot in two steps: construction checks the condition's class, then Initialize
 * binds the node and requests the first result.
 */
#include "zemra/notify/notify_node_count.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/notify/notify_manager.h"

namespace zemra {

NotifyNodeCount::NotifyNodeCount(UIObject *node, int32_t conditionType)
    : _node(node, *this), _condition(NotifyManager::GetCondition<NotifyParentConditionCount>(conditionType)) {
    // Null covers both an absent type and one of another class.
    if (!_condition) throw ZemraException("通知数量统计节点只能使用条件类型：NotifyParentConditionCount");
}

// Kept out of the constructor because the first Notify can reach UpdateNotifyCount, which has no
// override until the subclass is constructed.
void NotifyNodeCount::Initialize() {
    if (IsDestroyed()) return; // its object was disposed before the game was ready
    NotifyManager::AddNotifyNode(this, _condition->Type());
    NotifyManager::UpdateNotifyNode(this);
}

void NotifyNodeCount::Notify(bool visible) {
    _node.SetVisible(visible);
    if (visible) UpdateNotifyCount(_condition->NotifyCount());
}

void NotifyNodeCount::DestroyByManager() {
    _node.Detach();
    NotifyNodeBase::DestroyByManager();
}

} // namespace zemra
