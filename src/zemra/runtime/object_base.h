// The base of objects pooled by ObjectPool: poolable, and stamped by the pool that hands it out
// with the object type it will be recycled under. Recycle() and Reuse() are empty hooks for
// subclasses. Main thread only.
#pragma once

#include "zemra/runtime/i_poolable.h"

namespace zemra {

class ObjectPool;

class ObjectBase : public IPoolable {
public:
    ObjectBase() = default;
    ObjectBase(const ObjectBase &) = default;
    ObjectBase &operator=(const ObjectBase &) = default;
    ~ObjectBase() override = default;

    // The object type of the pool that handed the object out (0 for an object made elsewhere).
    int ObjectType() const { return objectType; }

    bool Recycled() const final { return _recycled; }
    void SetRecycled(bool recycled) final { _recycled = recycled; }
    void Recycle() override {}
    void Reuse() override {}

private:
    friend class ObjectPool;

    int objectType = 0;
    bool _recycled = false;
};

} // namespace zemra
