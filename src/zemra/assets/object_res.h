// The wrapper of one pooled scene-object instance: the instance, the record of where it must be
// recycled to, and its transform (our scene objects carry their own transform, so both handles
// name the same object). Games derive their own wrappers and pass a creator to their pool;
// ObjectResWithEntityLink also finds the instance's EntityLink. Main thread only.
#pragma once

#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/weak_handle.h"

#include <memory>

namespace zemra {

class EntityLink;

class ObjectRes {
public:
    // Where an instance goes back to: the owning pool's type, the template id (or the address id
    // of an address pool), the instance's index in its template pool, and which kind of pool.
    struct ObjectRecycle {
        int PoolType = 0;
        int TemplateId = 0;
        int ResId = 0;
        bool UseAddressId = false;
    };

    virtual ~ObjectRes() = default;

    WeakHandle<SceneObject> Instance;
    ObjectRecycle Recycle;
    WeakHandle<SceneObject> Transform;

    // Sets Instance and Transform.
    virtual void Init(SceneObject *instance);
    // Called each time the instance is taken from its pool.
    virtual void Reset() {}

    // The default wrapper creator: a new wrapper, not yet initialised.
    static std::shared_ptr<ObjectRes> Create(SceneObject *instance);
};

class ObjectResWithEntityLink : public ObjectRes {
public:
    WeakHandle<zemra::EntityLink> EntityLink;

    // Also fetches the instance's EntityLink (empty when it has none).
    void Init(SceneObject *instance) override;

    static std::shared_ptr<ObjectRes> Create(SceneObject *instance);
};

} // namespace zemra
