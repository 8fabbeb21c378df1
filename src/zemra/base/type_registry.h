// The registry of loaded code modules and their types, standing in for run-time reflection.
// The framework registers its module, the boot its own, and every hot-loaded code image its own
// when it loads; modules keep their load order and types their registration order. Layers that
// create objects by type name (behaviours, windows, components) keep their factories themselves
// and use this registry only for names and type facts. Main thread only.
#pragma once

#include "zemra/base/token_paste.h"
#include "zemra/base/type_name.h"

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace zemra {

enum class TypeKind { Class, Interface, Value, Enum, String, Array, List };

struct TypeInfo {
    std::string name;     // simple name, "Pool`1"
    std::string fullName; // namespace-qualified, "zemra.Pool`1"
    std::string module;   // the module that registered it
    TypeKind kind = TypeKind::Class;
    std::optional<std::type_index> cppType;
    // Arrays and lists: the element type's full name (the first generic argument for lists).
    std::string elementType;
    // Arrays and lists registered from a C++ type: the element's kind by its traits, which answers
    // for an element type that is not registered itself.
    std::optional<TypeKind> elementKind;
    // Full names of the base classes and interfaces.
    std::vector<std::string> bases;
};

struct ModuleInfo {
    std::string name;
    std::vector<std::string> references; // names of the modules it was built against
    std::vector<const TypeInfo *> types; // in registration order
};

namespace detail {
template <typename T> struct ElementOf { using type = void; };
template <typename E, typename A> struct ElementOf<std::vector<E, A>> { using type = E; };
template <typename E, size_t N> struct ElementOf<std::array<E, N>> { using type = E; };
template <typename E, size_t N> struct ElementOf<E[N]> { using type = E; };
template <typename T> constexpr bool IsStdArray = false;
template <typename E, size_t N> constexpr bool IsStdArray<std::array<E, N>> = true;
} // namespace detail

// The kind a C++ type registers as by default: vectors are lists, fixed arrays arrays, numbers and
// booleans values; other classes are classes.
template <typename T> constexpr TypeKind DefaultTypeKind() {
    if constexpr (std::is_same_v<T, std::string>)
        return TypeKind::String;
    else if constexpr (std::is_enum_v<T>)
        return TypeKind::Enum;
    else if constexpr (std::is_arithmetic_v<T>)
        return TypeKind::Value;
    else if constexpr (std::is_array_v<T> || detail::IsStdArray<T>)
        return TypeKind::Array;
    else if constexpr (!std::is_void_v<typename detail::ElementOf<T>::type>)
        return TypeKind::List;
    else if constexpr (std::is_abstract_v<T>)
        return TypeKind::Interface;
    else
        return TypeKind::Class;
}

class TypeRegistry {
public:
    // Registers a module (a second registration of the same name adds references it lacked).
    static void RegisterModule(const std::string &name, const std::vector<std::string> &references = {});
    // Registers a type into its module (which is created if needed). A type already registered under
    // the same full name is replaced in place, so re-registration on reload is harmless.
    static const TypeInfo &RegisterType(TypeInfo info);

    template <typename T> static const TypeInfo &
    Register(const std::string &module, TypeKind kind = DefaultTypeKind<T>(), std::vector<std::string> bases = {}) {
        TypeInfo info;
        info.name = TypeName<T>();
        info.fullName = FullTypeName<T>();
        info.module = module;
        info.kind = kind;
        info.cppType = std::type_index(typeid(T));
        info.bases = std::move(bases);
        using Element = typename detail::ElementOf<T>::type;
        if constexpr (!std::is_void_v<Element>) {
            info.elementType = FullTypeName<Element>();
            info.elementKind = DefaultTypeKind<Element>();
        }
        return RegisterType(std::move(info));
    }

    static const std::vector<const ModuleInfo *> &Modules();
    static const ModuleInfo *FindModule(const std::string &name);
    static const TypeInfo *FindByFullName(const std::string &fullName);
    static const TypeInfo *Find(std::type_index type);
    // The first type with this simple name, in module load order.
    static const TypeInfo *FindByName(const std::string &name);
};

} // namespace zemra

// Registers T into a module at load time. Use at namespace scope in one .cpp per type.
#define ZEMRA_REGISTER_TYPE(module, T, ...)                                                                            \
    static const ::zemra::TypeInfo &ZEMRA_CAT(zemraRegisteredType_, __LINE__) =                                        \
        ::zemra::TypeRegistry::Register<T>(module __VA_OPT__(, ) __VA_ARGS__)
