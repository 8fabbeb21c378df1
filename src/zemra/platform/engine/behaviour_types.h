// The registry of behaviour types that scene descriptions name, with the fields a description may
// set. Filled at load time (and by code images); permanent; main thread only.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/weak_handle.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace zemra {

namespace detail {
template <typename F> struct ReferenceTarget : std::false_type {};
template <> struct ReferenceTarget<SceneObject *> : std::true_type {
    using type = SceneObject;
};
template <typename R> struct ReferenceTarget<R *> : std::bool_constant<std::is_base_of_v<Behaviour, R>> {
    using type = R;
};
template <typename R> struct ReferenceTarget<WeakHandle<R>> : std::true_type {
    using type = R;
};
} // namespace detail

// The registry of behaviour types that scene descriptions name: a type registers under a name with
// the fields a description may set, read with the data-asset field readers (bool, integers and
// enums, float, double, std::string, vectors, registered records). Registration is permanent (code
// images register their own types when they load); re-registering a type replaces its fields.
//   static const auto registered = BehaviourTypes::Register<ModuleBase>("ModuleBase")
//       .Field("_priority", &ModuleBase::_priority);
// A field of type SceneObject *, T * or WeakHandle<T> (T a behaviour) refers to another object of
// the scene: its value is the path of names from a root ("Canvas/Panel"; null for none), and a
// behaviour field takes the first T on that object. Paths are looked up in the description being
// loaded first, then among the live objects; one that leads nowhere, or to an object without a T,
// throws ZemraException naming the field before anything is built.
// Main thread only.
class BehaviourTypes {
public:
    template <typename T> class Builder {
    public:
        // `member` may belong to a base class of T.
        template <typename F, typename C> Builder &Field(const std::string &key, F C::*member) {
            static_assert(std::is_base_of_v<C, T>, "the field must belong to T or one of its bases");
            if constexpr (detail::ReferenceTarget<F>::value) {
                using R = typename detail::ReferenceTarget<F>::type;
                Reference reference;
                reference.bind = [member](Behaviour &b, SceneObject *object) {
                    if constexpr (std::is_same_v<R, SceneObject>) {
                        static_cast<T &>(b).*member = F(object);
                    } else {
                        static_cast<T &>(b).*member = F(object ? object->GetBehaviour<R>() : nullptr);
                    }
                };
                if constexpr (!std::is_same_v<R, SceneObject>) {
                    reference.accepts = [](const Behaviour &b) { return dynamic_cast<const R *>(&b) != nullptr; };
                    reference.targetType = TypeName<R>();
                }
                AddReference(_name, key, std::move(reference));
            } else {
                AddField(_name, key, [member](Behaviour &b, const DataNode &node) {
                    DataAssets::ReadData(node, static_cast<T &>(b).*member);
                });
            }
            return *this;
        }

    private:
        friend class BehaviourTypes;
        explicit Builder(std::string name) : _name(std::move(name)) {}
        std::string _name;
    };

    // Registers T (default constructible) under `name`. A name taken by another type throws
    // ZemraException "Behaviour type '<name>' is already registered for another type".
    template <typename T> static Builder<T> Register(const std::string &name) {
        static_assert(std::is_base_of_v<Behaviour, T>, "behaviour types derive from Behaviour");
        AddType(name, std::type_index(typeid(T)), [] {
            std::unique_ptr<Behaviour> b(new T());
            detail::BehaviourAccess::Prepare<T>(*b);
            return b;
        });
        return Builder<T>(name);
    }

    // How a reference field is filled: `bind` sets it from the object found (null for none);
    // `accepts` (behaviour fields only) says whether a behaviour is of the field's type.
    struct Reference {
        std::function<void(Behaviour &, SceneObject *)> bind;
        std::function<bool(const Behaviour &)> accepts;
        std::string targetType;
    };
    // A reference found while creating a behaviour, filled once its scene exists.
    struct PendingReference {
        Behaviour *owner = nullptr;
        std::string field, path;
        const Reference *reference = nullptr;
    };

    static bool IsRegistered(const std::string &name);
    // A new, unattached behaviour of the named type with the fields of `fields` (a JSON object, or
    // null/absent node for none) applied. Throws ZemraException naming the type for an unknown type
    // ("Unknown behaviour type 'X'") and the field for a value of the wrong kind; unknown fields are
    // logged as warnings and skipped. Reference fields are added to `references` for the caller to
    // fill; without it they are looked up among the live objects at once.
    static std::unique_ptr<Behaviour> Create(const std::string &name, const DataNode *fields,
                                             std::vector<PendingReference> *references = nullptr);

    // The live object at a path of names from one of `roots` ("World/Main Camera"), or null.
    static SceneObject *FindPath(const std::vector<SceneObject *> &roots, const std::string &path);
    // The same from the roots of every loaded scene.
    static SceneObject *FindLive(const std::string &path);
    // Whether the object satisfies the reference (any object for SceneObject fields).
    static bool Satisfies(const PendingReference &pending, const std::vector<Behaviour *> &behaviours);
    // "field 'Panel' of StaticBgPanel: no object at 'Canvas/Panel'".
    static std::string Describe(const PendingReference &pending, const std::string &problem);

private:
    static void AddType(const std::string &name, std::type_index type,
                        std::function<std::unique_ptr<Behaviour>()> make);
    static void AddField(const std::string &name, const std::string &key,
                         std::function<void(Behaviour &, const DataNode &)> reader);
    static void AddReference(const std::string &name, const std::string &key, Reference reference);
};

} // namespace zemra
