// The typed component lookups of Entity and BaseComponent: a component of another class than the
// one asked for is misuse and throws, naming both classes.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"

#include <string>

namespace zemra {
class BaseComponent;
}

namespace zemra::detail {

[[noreturn]] void ThrowWrongComponentClass(const BaseComponent &component, int componentType,
                                           const std::string &wanted);

template <typename T> T *CastComponent(BaseComponent *component, int componentType) {
    if (!component) return nullptr;
    auto *typed = dynamic_cast<T *>(component);
    if (!typed) ThrowWrongComponentClass(*component, componentType, TypeName<T>());
    return typed;
}

} // namespace zemra::detail
