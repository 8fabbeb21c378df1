// The toolkit object a red-dot node lights, for NotifyNode and NotifyNodeCount: shows or hides it,
// and destroys the owning node when the object is disposed. It stops listening when detached or
// destroyed, so the object never calls into a node that is gone. Main thread only.
#pragma once

#include "zemra/notify/i_notify_node.h"
#include "zemra/platform/toolkit/ui_object.h"

namespace zemra::detail {

class ToolkitDot {
public:
    // Throws ZemraException for a null or disposed object.
    ToolkitDot(UIObject *node, INotifyNode &owner);
    ToolkitDot(const ToolkitDot &) = delete;
    ToolkitDot &operator=(const ToolkitDot &) = delete;
    ~ToolkitDot() { Detach(); }

    // Null once detached or disposed.
    UIObject *Get() const { return _node; }
    void SetVisible(bool visible) {
        if (_node) _node->SetVisible(visible);
    }
    // Stops listening to the object and forgets it.
    void Detach();

private:
    void OnDisposed();

    UIObject *_node;
    INotifyNode &_owner;
};

} // namespace zemra::detail
