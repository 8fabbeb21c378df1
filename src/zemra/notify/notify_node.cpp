/*
 * Binds a toolkit object to its conditions and detaches it when a condition's removal destroys the
 * node.
 */
#include "zemra/notify/notify_node.h"

#include "zemra/notify/notify_manager.h"

namespace zemra {

NotifyNode::NotifyNode(UIObject *node, int32_t conditionType) : NotifyNode(node, std::span(&conditionType, 1)) {}

NotifyNode::NotifyNode(UIObject *node, std::span<const int32_t> conditionTypes) : _node(node, *this) {
    // If a type throws, the already constructed base is still destructed, which unbinds the types
    // added before it.
    for (int32_t type : conditionTypes) NotifyManager::AddNotifyNode(this, type);
    NotifyManager::UpdateNotifyNode(this);
}

void NotifyNode::DestroyByManager() {
    _node.Detach();
    NotifyNodeBase::DestroyByManager();
}

} // namespace zemra
