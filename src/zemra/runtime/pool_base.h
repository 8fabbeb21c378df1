// The pool of poolable objects: recycling calls the object's Recycle() and marks it recycled;
// taking an idle object back clears the mark and calls Reuse() (a newly created object gets
// neither). PoolBase<T> pools one class; PoolBase<> (over IPoolable) holds any poolable object.
// Both throw ZemraException "对象（Name）已经被回收了" for an object already marked recycled, so an
// idle object is never held twice; the pool is then unchanged. Subclasses set the factory.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/i_poolable.h"
#include "zemra/runtime/pool.h"

#include <memory>
#include <type_traits>

namespace zemra {

// The message for an object recycled twice: its simple class name in full-width parentheses.
inline std::string AlreadyRecycledMessage(const IPoolable &obj) { return "对象（" + TypeName(obj) + "）已经被回收了"; }

template <typename T = IPoolable> class PoolBase : public Pool<T> {
public:
    std::shared_ptr<T> Allocate() override {
        if (this->Stack.empty()) return this->Create();
        auto obj = this->Pop();
        obj->SetRecycled(false);
        obj->Reuse();
        return obj;
    }

    bool Recycle(std::shared_ptr<T> obj) override {
        if (!obj) return false;
        if (obj->Recycled()) throw ZemraException(AlreadyRecycledMessage(*obj));
        obj->Recycle();
        obj->SetRecycled(true);
        this->Stack.push_back(std::move(obj));
        return true;
    }

protected:
    // Checked here rather than in the class body so that a class may nest its own pool.
    PoolBase() { static_assert(std::is_base_of_v<IPoolable, T>, "PoolBase pools IPoolable objects"); }
};

} // namespace zemra
