// Whether a type is "simple" (numbers, booleans, enumerations, value structures, strings) or a
// collection of simple elements (an array, or a list whose element type is simple). Registered
// types answer from their TypeRegistry kind and element type; unregistered C++ types from their
// traits (vectors are lists, fixed arrays arrays). The object forms look at the object's run-time
// type when it is registered. Main thread only (the registry).
#pragma once

#include "zemra/base/type_registry.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace zemra {

class TypeHelper {
public:
    static bool IsSampleType(const TypeInfo &type);
    static bool IsSampleType(const TypeInfo *type) { return type && IsSampleType(*type); }
    static bool IsSampleTypeCollection(const TypeInfo &type);
    static bool IsSampleTypeCollection(const TypeInfo *type) { return type && IsSampleTypeCollection(*type); }

    template <typename T> static bool IsSampleType() {
        if (const TypeInfo *info = TypeRegistry::Find(typeid(T))) return IsSampleType(*info);
        return DefaultTypeKind<T>() == TypeKind::Value || DefaultTypeKind<T>() == TypeKind::Enum ||
               DefaultTypeKind<T>() == TypeKind::String;
    }
    template <typename T> static bool IsSampleTypeCollection() {
        if (const TypeInfo *info = TypeRegistry::Find(typeid(T))) return IsSampleTypeCollection(*info);
        if (IsSampleType<T>()) return true;
        using Element = typename detail::ElementOf<T>::type;
        if constexpr (std::is_void_v<Element>)
            return false;
        else
            return IsSampleType<Element>();
    }

    template <typename T>
    requires(!std::is_pointer_v<T> && !std::is_same_v<T, TypeInfo>) static bool IsSampleType(const T &obj) {
        if constexpr (std::is_polymorphic_v<T>)
            if (const TypeInfo *info = TypeRegistry::Find(typeid(obj))) return IsSampleType(*info);
        return IsSampleType<T>();
    }
    template <typename T>
    requires(!std::is_pointer_v<T> && !std::is_same_v<T, TypeInfo>) static bool IsSampleTypeCollection(const T &obj) {
        if constexpr (std::is_polymorphic_v<T>)
            if (const TypeInfo *info = TypeRegistry::Find(typeid(obj))) return IsSampleTypeCollection(*info);
        return IsSampleTypeCollection<T>();
    }

    // Whether a full type name (as TypeInfo::elementType holds it) names a simple type: a
    // registered one by its kind, else one of the built-in numbers, booleans, characters or string.
    static bool IsSampleTypeName(const std::string &fullName);
};

} // namespace zemra
