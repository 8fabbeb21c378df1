/*
 * Stores the declared attributes in two maps keyed by exact C++ type, one for window classes and
 * one for components. Registration appends to the class's list, and the queries read the lists
 * without adding entries.
 */
#include "zemra/base/ui_class_registry.h"

#include <unordered_map>

namespace zemra {
namespace {

// Never reset: the declarations are made once when the code loads, not by the running game.
struct State {
    std::unordered_map<std::type_index, std::vector<UIClassAttribute>> classes;
    std::unordered_map<std::type_index, std::vector<UIComAttribute>> coms;
    std::vector<std::type_index> order;
};

State &TheState() {
    static State state;
    return state;
}

// A class with no declarations gets a shared empty list, so a reference can be returned in either
// case. A later declaration on the same class may reallocate its list, so pointers to single
// attributes should not be kept.
template <typename A>
const std::vector<A> &Lookup(const std::unordered_map<std::type_index, std::vector<A>> &map,
                             const std::type_info &type) {
    static const std::vector<A> none;
    auto it = map.find(type);
    return it == map.end() ? none : it->second;
}

} // namespace

bool UIClassRegistry::Register(const std::type_info &type, UIClassAttribute attribute) {
    auto &state = TheState();
    auto &list = state.classes[type];
    // Checked before the append: an empty list means a first declaration, so a class declared
    // twice is listed once.
    if (list.empty()) state.order.emplace_back(type);
    list.push_back(std::move(attribute));
    return true;
}

bool UIClassRegistry::RegisterCom(const std::type_info &type, UIComAttribute attribute) {
    TheState().coms[type].push_back(std::move(attribute));
    return true;
}

const std::vector<UIClassAttribute> &UIClassRegistry::ClassAttributes(const std::type_info &type) {
    return Lookup(TheState().classes, type);
}

const std::vector<UIComAttribute> &UIClassRegistry::ComAttributes(const std::type_info &type) {
    return Lookup(TheState().coms, type);
}

const std::vector<std::type_index> &UIClassRegistry::Classes() { return TheState().order; }

} // namespace zemra
