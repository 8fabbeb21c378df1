// One lazily created behaviour per type T: Instance() makes a scene object named after T under the
// shared persistent "SingletonRoot" object and adds a T to it (T's OnCreate runs before the instance
// is stored). A destroyed instance is replaced by a new one on the next read. A live T that
// Instance() did not create (one placed by hand) makes it throw ZemraException "重复单例 type : "
// + T's simple name + " object : " + that object's name. T needs a public default constructor.
// Main thread only; the slot is reset between tests.
#pragma once

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/weak_handle.h"

namespace zemra {

namespace detail {
// The root shared by every MonoSingleton type, created (persistent) when missing.
SceneObject *SingletonRoot();
} // namespace detail

template <typename T> class MonoSingleton : public Behaviour {
public:
    static T *Instance() {
        WeakHandle<T> &instance = Slot();
        if (T *alive = instance.Get()) return alive;
        SceneObject *root = detail::SingletonRoot();
        if (T *existing = Engine::FindBehaviour<T>()) {
            throw ZemraException("重复单例 type : " + TypeName<T>() + " object : " + existing->Name());
        }
        SceneObject *object = SceneObject::Create(TypeName<T>(), root);
        T *created = object->template AddBehaviour<T>();
        instance = WeakHandle<T>(created);
        return created;
    }

    // Set-up for derived types; the framework never calls it by itself.
    virtual void Init() {}
    // Destroys this behaviour now; its object stays.
    virtual void Dispose() { Engine::DestroyImmediate(this); }

protected:
    MonoSingleton() = default;
    MonoSingleton(const MonoSingleton &) = default;

private:
    static WeakHandle<T> &Slot() {
        static WeakHandle<T> instance;
        static const bool registered =
            ResetRegistry::Register("MonoSingleton " + TypeName<T>(), [] { instance.Reset(); });
        (void)registered;
        return instance;
    }
};

} // namespace zemra
