/*
 * Ties a red-dot node's life to a UI object through a dispose listener: added at construction,
 * removed by Detach, and answered by destroying the owner.
 */
#include "zemra/notify/detail/toolkit_dot.h"

#include "zemra/core/zemra_exception.h"

namespace zemra::detail {

ToolkitDot::ToolkitDot(UIObject *node, INotifyNode &owner) : _node(node), _owner(owner) {
    if (!node || node->IsDisposed()) throw ZemraException("NotifyNode: the red dot needs a live UI object");
    _node->AddDisposeListener(Delegate<void()>::Bind(this, &ToolkitDot::OnDisposed));
}

void ToolkitDot::Detach() {
    // Makes a second call harmless, such as the destructor's after an explicit Detach or after
    // disposal.
    if (!_node) return;
    _node->RemoveDisposeListener(Delegate<void()>::Bind(this, &ToolkitDot::OnDisposed));
    _node = nullptr;
}

void ToolkitDot::OnDisposed() {
    _node = nullptr; // the object is going: nothing to unregister from
    _owner.Destroy();
}

} // namespace zemra::detail
