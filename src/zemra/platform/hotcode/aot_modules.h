// The ahead-of-time modules: layers of libzemra.so that hot-loaded code may be built against, and
// whose supplementary-metadata files ship in the package under "hotcode/". This is the one list;
// the boot reads it (with the build's own list) for its patched set, the metadata loader checks
// names and ABI versions against it, and the build helper writes one metadata file per entry.
// Bump a module's ABI version whenever a change breaks code images built against it.
// The store layer has no caller yet: it is an entry and its metadata file only.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zemra {

struct AotModule {
    std::string_view name;     // module name in the type registry, "Zemra.SignIn"
    std::string_view fileName; // file name as the build ships it, "Zemra.SignIn.so"
    int abiVersion;
    std::string_view layer; // what it is, for people
};

inline constexpr std::array<AotModule, 4> kAotModules = {{
    {"Zemra", "Zemra.so", 1, "the framework itself"},
    {"Zemra.Tasks.Catalog", "Zemra.Tasks.Catalog.so", 1, "the task layer's awaitables for catalog operations"},
    {"Zemra.SignIn", "Zemra.SignIn.so", 1, "the sign-in layer"},
    {"Zemra.Store", "Zemra.Store.so", 1, "the store layer (no caller yet)"},
}};

// The entry with this module name or file name, or null.
constexpr const AotModule *FindAotModule(std::string_view nameOrFile) {
    for (const auto &module : kAotModules)
        if (module.name == nameOrFile || module.fileName == nameOrFile) return &module;
    return nullptr;
}

// ABI version of an ahead-of-time module, -1 when there is none of that name. Evaluated when a code
// image is compiled, so the image's manifest records the ABI it was built against.
constexpr int AotAbiVersion(std::string_view name) {
    for (const auto &module : kAotModules)
        if (module.name == name) return module.abiVersion;
    return -1;
}

// "hotcode/" + the file name without its extension + ".bytes", relative to the streaming-assets folder.
std::string AotMetadataPath(std::string_view fileName);
// The contents of a module's supplementary-metadata file.
std::string AotMetadataText(const AotModule &module);

} // namespace zemra
