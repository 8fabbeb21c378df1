/*
 * Keeps the root behind a weak handle, so one that was destroyed reads as null and is rebuilt on
 * the next call.
 */
#include "zemra/core/mono_singleton.h"

namespace zemra::detail {

SceneObject *SingletonRoot() {
    static WeakHandle<SceneObject> root;
    static const bool registered = ResetRegistry::Register("SingletonRoot", [] { root.Reset(); });
    (void)registered;
    if (SceneObject *alive = root.Get()) return alive;
    SceneObject *created = SceneObject::Create("SingletonRoot");
    created->MarkPersistent();
    root = WeakHandle<SceneObject>(created);
    return created;
}

} // namespace zemra::detail
