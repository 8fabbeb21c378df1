/*
 * Answers which registered types belong to the engine or to code that uses the framework. Both
 * public walks first collect type pointers through TypesOf() and then run the caller's function
 * over that list, so types registered meanwhile are not visited by the walk in progress.
 */
#include "zemra/data/assembly_helper.h"

namespace zemra {
namespace {

// Case matters: "zemra" does not match.
bool NamesFramework(const std::string &name) { return name.find("Zemra") != std::string::npos; }

} // namespace

bool AssemblyHelper::IsAssemblyReferencingZemraGame(const ModuleInfo &assembly) {
    if (NamesFramework(assembly.name)) return true;
    // Only direct references are checked; a module that reaches the framework solely through one
    // without "Zemra" in its name does not count.
    for (const auto &reference : assembly.references)
        if (NamesFramework(reference)) return true;
    return false;
}

bool AssemblyHelper::IsEngineModule(const ModuleInfo &assembly) {
    return std::string_view(assembly.name).starts_with(EngineModulePrefix);
}

namespace {

// Callbacks may register modules or types (a factory warming up), so the walks go over a snapshot.
std::vector<const TypeInfo *> TypesOf(bool skipEngine, bool onlyReferenceingZemraGame) {
    std::vector<const TypeInfo *> types;
    for (const ModuleInfo *module : TypeRegistry::Modules()) {
        if (skipEngine && AssemblyHelper::IsEngineModule(*module)) continue;
        if (onlyReferenceingZemraGame && !AssemblyHelper::IsAssemblyReferencingZemraGame(*module)) continue;
        types.insert(types.end(), module->types.begin(), module->types.end());
    }
    return types;
}

} // namespace

std::vector<const TypeInfo *> AssemblyHelper::FilterAllTypes(const std::function<bool(const TypeInfo &)> &filter,
                                                             bool onlyReferenceingZemraGame) {
    std::vector<const TypeInfo *> types;
    // Engine modules are not skipped here, unlike in TraverseAllTypes(); only the flag can leave
    // out whole modules.
    for (const TypeInfo *type : TypesOf(false, onlyReferenceingZemraGame))
        if (filter(*type)) types.push_back(type);
    return types;
}

void AssemblyHelper::TraverseAllTypes(const std::function<void(const TypeInfo &)> &callback,
                                      bool onlyReferenceingZemraGame) {
    for (const TypeInfo *type : TypesOf(true, onlyReferenceingZemraGame)) callback(*type);
}

} // namespace zemra
