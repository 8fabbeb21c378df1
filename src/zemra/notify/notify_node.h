// A red dot on a toolkit object: shown while at least one of the conditions it is bound to is
// true. The constructor binds it and shows or hides the object at once from the cached results.
// Disposing the object destroys the node (unbinding it); removing a bound condition destroys the
// node and leaves the object's visibility as it was. The game owns the node; one that goes away
// unbinds and stops listening to its object. Unregistered condition types throw ZemraException.
// Main thread only.
#pragma once

#include "zemra/notify/detail/toolkit_dot.h"
#include "zemra/notify/notify_node_base.h"

#include <cstdint>
#include <span>

namespace zemra {

class NotifyNode : public NotifyNodeBase {
public:
    NotifyNode(UIObject *node, int32_t conditionType);
    // Bound to every type, in order.
    NotifyNode(UIObject *node, std::span<const int32_t> conditionTypes);

    // The red dot; null once the node is destroyed by its condition or the object was disposed.
    UIObject *Node() const { return _node.Get(); }
    void Notify(bool visible) override { _node.SetVisible(visible); }
    void DestroyByManager() override;

private:
    detail::ToolkitDot _node;
};

} // namespace zemra
