// Simple class names as messages and queue keys print them: demangled, namespaces and enclosing
// classes stripped; a template gives its name, a backtick and its argument count ("Pool`1").
// FullTypeName keeps the namespace-qualified form with "." separators ("zemra.Pool`1").
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace zemra {

std::string SimpleNameOf(const std::type_info &type);
std::string FullNameOf(const std::type_info &type);
// The same for a stored type identity.
std::string SimpleNameOf(std::type_index type);
std::string FullNameOf(std::type_index type);
// The same rules applied to an already demangled C++ name.
std::string SimpleNameFromDemangled(const std::string &demangled);
std::string FullNameFromDemangled(const std::string &demangled);

template <typename T> const std::string &TypeName() {
    static const std::string name = SimpleNameOf(typeid(T));
    return name;
}

template <typename T> const std::string &FullTypeName() {
    static const std::string name = FullNameOf(typeid(T));
    return name;
}

// The simple name of the object's dynamic type.
template <typename T> std::string TypeName(const T &obj) { return SimpleNameOf(typeid(obj)); }

} // namespace zemra
