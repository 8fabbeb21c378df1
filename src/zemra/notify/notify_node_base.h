// The base of red-dot nodes: active from construction, destroyed once. Destroy() unbinds the node
// from NotifyManager first; DestroyByManager() is what the manager calls while it removes a bound
// condition. A node that goes away while still bound unbinds itself, so the manager never holds a
// node that no longer exists. Main thread only.
#pragma once

#include "zemra/notify/i_notify_node.h"

namespace zemra {

class NotifyNodeBase : public INotifyNode {
public:
    NotifyNodeBase() = default;
    NotifyNodeBase(const NotifyNodeBase &) = delete;
    NotifyNodeBase &operator=(const NotifyNodeBase &) = delete;
    ~NotifyNodeBase() override;

    bool IsDestroyed() const override { return _isDestroyed; }
    bool Active() const override { return _active; }
    void SetActive(bool active) override { _active = active; }
    void Destroy() override;
    void DestroyByManager() override;
    void Notify(bool visible) override = 0;

protected:
    virtual void OnDestroy() {}

private:
    void MarkDestroyed();

    bool _isDestroyed = false;
    bool _active = true;
};

} // namespace zemra
