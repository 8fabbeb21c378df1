// The pool of one object template: instances made from the template that AssetManager has
// loaded, deactivated and unparented while idle, activated and Reset() when taken. Each instance
// is created once and keeps its index (ResId: 0, 1, 2, ... in creation order). An instance the
// game destroyed is never handed out again. Owned by a SceneObjectPool; main thread only.
#pragma once

#include "zemra/assets/object_res.h"
#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class SingleObjectPool {
public:
    using ObjectResCreator = std::function<std::shared_ptr<ObjectRes>(SceneObject *)>;

    SingleObjectPool(int poolType, int templateId, std::string templateAddress, bool useAddressId,
                     ObjectResCreator objectResCreator);
    SingleObjectPool(const SingleObjectPool &) = delete;
    SingleObjectPool &operator=(const SingleObjectPool &) = delete;

    // An idle instance, or a new one; activated, Reset(), returned as T (a wrapper of another
    // class throws ZemraException, and the instance goes back to the idle ones).
    template <typename T = ObjectRes> std::shared_ptr<T> Allocate() {
        auto res = Take();
        auto typed = std::dynamic_pointer_cast<T>(res);
        if (!typed) {
            Recycle(res->Recycle.ResId);
            throw ZemraException(format("{0}: the wrapper is a {1}, not a {2}", _templateAddress, TypeName(*res),
                                        TypeName<T>()));
        }
        return typed;
    }
    // Creates instances until `count` are idle.
    void Preload(int count);
    // Makes the instance of index `id` idle again: deactivated and moved to the scene root.
    // Throws ZemraException for an index the pool never gave out or an instance already idle.
    void Recycle(int id);
    // Destroys every instance it created, idle ones included, and gives back the template
    // reference each creation took.
    void Clear();

    int Count() const { return static_cast<int>(_stack.size()); }
    // Instances created so far.
    int CreatedCount() const { return static_cast<int>(_objectResList.size()); }
    const std::string &TemplateAddress() const { return _templateAddress; }

private:
    std::shared_ptr<ObjectRes> Take();
    std::shared_ptr<ObjectRes> create();

    int _poolType;
    int _templateId;
    std::string _templateAddress;
    bool _useAddressId;
    std::vector<std::shared_ptr<ObjectRes>> _stack;
    ObjectResCreator _objectResCreator;
    std::vector<std::shared_ptr<ObjectRes>> _objectResList;
    std::vector<bool> _idle; // by ResId
};

} // namespace zemra
