/*
 * Keeps modules and types in deques and indexes them by pointer. A type is stored once and reached
 * through its full name, its C++ type or its module's list, so all these routes must point at the
 * same entry. Registration finds or creates the module first, then updates an existing entry in
 * place or appends a new one; the lookups return null when nothing matches.
 */
#include "zemra/base/type_registry.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>

namespace zemra {
namespace {

// Types and modules are never removed: code images stay loaded for the process, and callers keep
// pointers to the entries.
struct State {
    // A deque leaves its elements where they are when it grows at the end, which keeps the
    // pointers in order, the maps and the modules' type lists valid. A vector would break them.
    std::deque<ModuleInfo> modules;
    std::vector<const ModuleInfo *> order;
    std::deque<TypeInfo> types;
    std::unordered_map<std::string, TypeInfo *> byFullName;
    std::unordered_map<std::type_index, TypeInfo *> byCppType;
};

// Built on first use, so registrations made by static initialisers of other source files work in
// whatever order those run.
State &TheState() {
    static State state;
    return state;
}

// Finds the module or appends an empty one, so a type may be registered before its module is. The
// module takes its place in the order at that moment.
ModuleInfo &ModuleNamed(const std::string &name) {
    auto &state = TheState();
    for (auto &module : state.modules)
        if (module.name == name) return module;
    state.modules.push_back(ModuleInfo{name, {}, {}});
    state.order.push_back(&state.modules.back());
    return state.modules.back();
}

} // namespace

void TypeRegistry::RegisterModule(const std::string &name, const std::vector<std::string> &references) {
    auto &module = ModuleNamed(name);
    for (const auto &ref : references)
        if (std::find(module.references.begin(), module.references.end(), ref) == module.references.end())
            module.references.push_back(ref);
}

const TypeInfo &TypeRegistry::RegisterType(TypeInfo info) {
    auto &state = TheState();
    auto &module = ModuleNamed(info.module);
    auto found = state.byFullName.find(info.fullName);
    TypeInfo *entry;
    if (found != state.byFullName.end()) {
        entry = found->second;
        // A type that changes module moves from the old module's list to the end of the new one's.
        // This must come before the entry is overwritten, because entry->module still names the
        // old module here.
        if (entry->module != info.module) {
            auto &old = ModuleNamed(entry->module).types;
            old.erase(std::remove(old.begin(), old.end(), entry), old.end());
            module.types.push_back(entry);
        }
        *entry = std::move(info);
    } else {
        state.types.push_back(std::move(info));
        entry = &state.types.back();
        // The key is read from the stored entry, since info has been moved from.
        state.byFullName[entry->fullName] = entry;
        module.types.push_back(entry);
    }
    // An entry without a C++ type can be found by its names only.
    if (entry->cppType) state.byCppType[*entry->cppType] = entry;
    return *entry;
}

const std::vector<const ModuleInfo *> &TypeRegistry::Modules() { return TheState().order; }

const ModuleInfo *TypeRegistry::FindModule(const std::string &name) {
    for (const auto *module : TheState().order)
        if (module->name == name) return module;
    return nullptr;
}

const TypeInfo *TypeRegistry::FindByFullName(const std::string &fullName) {
    auto &map = TheState().byFullName;
    auto found = map.find(fullName);
    return found == map.end() ? nullptr : found->second;
}

const TypeInfo *TypeRegistry::Find(std::type_index type) {
    auto &map = TheState().byCppType;
    auto found = map.find(type);
    return found == map.end() ? nullptr : found->second;
}

const TypeInfo *TypeRegistry::FindByName(const std::string &name) {
    for (const auto *module : TheState().order)
        for (const auto *type : module->types)
            if (type->name == name) return type;
    return nullptr;
}

} // namespace zemra
