/*
 * Announces the built-in modules to the type registry from a static initialiser, which needs no
 * call, and builds the path and text of their metadata files.
 */
#include "zemra/platform/hotcode/aot_modules.h"

#include "zemra/base/type_registry.h"

#include <fmt/format.h>

namespace zemra {
namespace {

// The framework's ahead-of-time modules exist from the moment libzemra.so is loaded.
[[maybe_unused]] const bool registered = [] {
    for (const auto &module : kAotModules) TypeRegistry::RegisterModule(std::string(module.name));
    return true;
}();

} // namespace

std::string AotMetadataPath(std::string_view fileName) {
    std::string_view stem = fileName;
    // Only the last extension goes: "Zemra.SignIn.so" gives "hotcode/Zemra.SignIn.bytes", while
    // the bare module name would lose its "SignIn".
    if (auto dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
    return fmt::format("hotcode/{}.bytes", stem);
}

std::string AotMetadataText(const AotModule &module) {
    return fmt::format("zemra-aot-metadata 1\nmodule {}\nabi {}\n", module.name, module.abiVersion);
}

} // namespace zemra
