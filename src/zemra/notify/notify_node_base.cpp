/*
 * Both ways of destroying a node end in MarkDestroyed behind the same flag, so OnDestroy runs at
 * most once.
 */
#include "zemra/notify/notify_node_base.h"

#include "zemra/notify/notify_manager.h"

namespace zemra {

NotifyNodeBase::~NotifyNodeBase() { NotifyManager::RemoveNotifyNode(this); }

void NotifyNodeBase::Destroy() {
    if (_isDestroyed) return;
    NotifyManager::RemoveNotifyNode(this);
    MarkDestroyed();
}

void NotifyNodeBase::DestroyByManager() {
    if (_isDestroyed) return;
    MarkDestroyed();
}

void NotifyNodeBase::MarkDestroyed() {
    // Set before the hook, so a Destroy() call from inside OnDestroy returns at once.
    _isDestroyed = true;
    _active = false;
    OnDestroy();
}

} // namespace zemra
