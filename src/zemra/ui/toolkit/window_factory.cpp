/*
 * Keeps the constructors of window and header classes in one table, looked up by type.
 */
#include "zemra/ui/toolkit/window_factory.h"

#include <unordered_map>

namespace zemra {
namespace {
std::unordered_map<std::type_index, UIComponentFactory> &Factories() {
    // Built on first use, so registrations made by static initializers in other source files work
    // in whatever order they run.
    static std::unordered_map<std::type_index, UIComponentFactory> factories;
    return factories;
}
} // namespace

bool WindowFactory::Register(const std::type_info &type, UIComponentFactory factory) {
    // Registering a type again replaces its constructor.
    Factories()[std::type_index(type)] = std::move(factory);
    return true;
}

const UIComponentFactory *WindowFactory::Find(std::type_index type) {
    auto &factories = Factories();
    auto it = factories.find(type);
    return it == factories.end() ? nullptr : &it->second;
}

} // namespace zemra
