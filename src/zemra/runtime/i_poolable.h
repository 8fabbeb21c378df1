// The contract of an object that lives in a pool: a flag saying it is idle, and hooks the pool calls
// when the object enters it (Recycle) and leaves it again (Reuse). Pools of poolable objects
// (PoolBase) keep the flag; the object only stores it. Main thread only.
#pragma once

namespace zemra {

class IPoolable {
public:
    virtual ~IPoolable() = default;

    virtual bool Recycled() const = 0;
    virtual void SetRecycled(bool recycled) = 0;
    virtual void Recycle() = 0;
    virtual void Reuse() = 0;
};

} // namespace zemra
