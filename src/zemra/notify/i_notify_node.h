// What a red dot is to NotifyManager: something bound to conditions that the manager tells whether
// to show. A node that is not Active is not told; a destroyed node is inactive for good. Main
// thread only.
#pragma once

namespace zemra {

class INotifyNode {
public:
    virtual ~INotifyNode() = default;

    virtual bool IsDestroyed() const = 0;
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual void Notify(bool visible) = 0;
    // Unbinds from the manager, then destroys.
    virtual void Destroy() = 0;
    // Destroys without unbinding: the manager calls it while it removes a bound condition.
    virtual void DestroyByManager() = 0;
};

} // namespace zemra
