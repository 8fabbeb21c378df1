// The registry of behaviour types that scene descriptions name, with the fields a description may
// set. Filled at load time (and by code images); permanent; main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/data_asset.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace zemra {

// The registry of behaviour types that scene descriptions name: a type registers under a name with
// the fields a description may set, read with the data-asset field readers (bool, integers and
// enums, float, double, std::string, vectors, registered records). Registration is permanent (code
// images register their own types when they load); re-registering a type replaces its fields.
//   static const auto registered = BehaviourTypes::Register<ModuleBase>("ModuleBase")
//       .Field("_priority", &ModuleBase::_priority);
// Main thread only.
class BehaviourTypes {
public:
    template <typename T> class Builder {
    public:
        // `member` may belong to a base class of T.
        template <typename F, typename C> Builder &Field(const std::string &key, F C::*member) {
            static_assert(std::is_base_of_v<C, T>, "the field must belong to T or one of its bases");
            AddField(_name, key, [member](Behaviour &b, const DataNode &node) {
                DataAssets::ReadData(node, static_cast<T &>(b).*member);
            });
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

    static bool IsRegistered(const std::string &name);
    // A new, unattached behaviour of the named type with the fields of `fields` (a JSON object, or
    // null/absent node for none) applied. Throws ZemraException naming the type for an unknown type
    // ("Unknown behaviour type 'X'") and the field for a value of the wrong kind; unknown fields are
    // logged as warnings and skipped.
    static std::unique_ptr<Behaviour> Create(const std::string &name, const DataNode *fields);

private:
    static void AddType(const std::string &name, std::type_index type,
                        std::function<std::unique_ptr<Behaviour>()> make);
    static void AddField(const std::string &name, const std::string &key,
                         std::function<void(Behaviour &, const DataNode &)> reader);
};

} // namespace zemra
