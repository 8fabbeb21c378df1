// Type discovery over the loaded code modules of the TypeRegistry (the framework's, the boot's,
// each hot-loaded image's), in load order and each module's registration order. A module
// "references the framework" when its name, or the name of a module it references, contains
// "Zemra". Engine modules (every name that begins with "Engine") are left out of TraverseAllTypes.
// Main thread only.
#pragma once

#include "zemra/base/type_registry.h"

#include <functional>
#include <string_view>
#include <vector>

namespace zemra {

class AssemblyHelper {
public:
    static constexpr std::string_view EngineModulePrefix = "Engine";

    static bool IsAssemblyReferencingZemraGame(const ModuleInfo &assembly);
    // Every type for which `filter` is true, skipping modules that do not reference the framework
    // when the flag is set.
    static std::vector<const TypeInfo *> FilterAllTypes(const std::function<bool(const TypeInfo &)> &filter,
                                                        bool onlyReferenceingZemraGame = true);
    // Calls `callback` for every type outside the engine's modules (and, with the flag, only in
    // modules that reference the framework).
    static void TraverseAllTypes(const std::function<void(const TypeInfo &)> &callback,
                                 bool onlyReferenceingZemraGame = false);
    static bool IsEngineModule(const ModuleInfo &assembly);
};

} // namespace zemra
