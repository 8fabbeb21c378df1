// What a code image (an ELF shared object built against libzemra.so, see zemra_code_image() in
// cmake/zemra.cmake) exports to the hot-code runtime: a manifest in its own ELF section, readable
// before any of the image's code runs (its module, the ahead-of-time modules and ABI versions it
// was built against, its build mode), and one C entry point that registers its module and types.
// An image's .cpp uses ZEMRA_CODE_IMAGE once; an exception its register function throws becomes
// the load error, never a crash.
#pragma once

#include "zemra/base/type_registry.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string_view>

#ifndef ZEMRA_BUILD_MODE
#error "ZEMRA_BUILD_MODE comes from the zemra target; link the image against it"
#endif

extern "C" {

struct ZemraImageRequirement {
    char name[56];
    int32_t abiVersion;
};

// Plain bytes with no pointers, so the loader can read it straight from the ELF file.
struct ZemraImageManifest {
    char magic[8];     // "ZMRIMG1"
    char module[64];   // the module the image registers
    int32_t buildMode; // the sanitizer it was built with: 0 none, 1 address (with undefined), 2 thread
    int32_t requirementCount;
    ZemraImageRequirement requirements[16];
};

// Called by the entry point with the reason it failed.
typedef void (*ZemraImageErrorSink)(void *context, const char *message);
// Returns 0 once the module and its types are registered, non-zero after reporting the error.
typedef int (*ZemraImageEntry)(ZemraImageErrorSink sink, void *context);
}

namespace zemra {

inline constexpr std::string_view kImageManifestSection = ".zemra_manifest";
inline constexpr const char *kImageManifestSymbol = "zemra_image_manifest";
inline constexpr const char *kImageEntrySymbol = "zemra_image_entry";
inline constexpr std::string_view kImageManifestMagic = "ZMRIMG1";

namespace detail {

constexpr void CopyName(char *out, size_t capacity, std::string_view name) {
    for (size_t i = 0; i < capacity; ++i) out[i] = i < name.size() && i + 1 < capacity ? name[i] : '\0';
}

constexpr ZemraImageManifest MakeImageManifest(std::string_view module,
                                               std::initializer_list<std::string_view> requirements, int buildMode) {
    ZemraImageManifest manifest{};
    CopyName(manifest.magic, sizeof manifest.magic, kImageManifestMagic);
    CopyName(manifest.module, sizeof manifest.module, module);
    manifest.buildMode = buildMode;
    // Every image is built against the framework itself; the other requirements follow it.
    int count = 0;
    auto require = [&](std::string_view name) {
        for (int i = 0; i < count; ++i)
            if (std::string_view(manifest.requirements[i].name) == name) return;
        if (count == 16) throw "a code image may require at most 16 modules"; // fails the compile
        CopyName(manifest.requirements[count].name, sizeof manifest.requirements[count].name, name);
        manifest.requirements[count].abiVersion = AotAbiVersion(name);
        ++count;
    };
    require("Zemra");
    for (std::string_view name : requirements) require(name);
    manifest.requirementCount = count;
    return manifest;
}

inline int RunImageEntry(const ZemraImageManifest &manifest, void (*registerTypes)(), ZemraImageErrorSink sink,
                         void *context) {
    try {
        std::vector<std::string> references;
        for (int i = 0; i < manifest.requirementCount; ++i) references.emplace_back(manifest.requirements[i].name);
        TypeRegistry::RegisterModule(manifest.module, references);
        registerTypes();
        return 0;
    } catch (const std::exception &e) {
        sink(context, e.what());
    } catch (...) {
        sink(context, "an exception that is not a std::exception");
    }
    return 1;
}

} // namespace detail
} // namespace zemra

// Defines the image's manifest only (ZEMRA_CODE_IMAGE uses it; alone it makes an image without an entry).
#define ZEMRA_IMAGE_MANIFEST(moduleName, ...)                                                                          \
    extern "C" {                                                                                                       \
    [[gnu::visibility("default")]] extern const ZemraImageManifest zemra_image_manifest;                               \
    [[gnu::used, gnu::section(".zemra_manifest")]] constinit const ZemraImageManifest zemra_image_manifest =           \
        ::zemra::detail::MakeImageManifest(moduleName, {__VA_ARGS__}, ZEMRA_BUILD_MODE);                                \
    }                                                                                                                  \
    static_assert(true)

// Defines the image's manifest and entry point. `registerTypes` is a void() function registering
// the module's types and factories; the optional requirements name the ahead-of-time modules it
// uses besides the framework ("Zemra.SignIn", ...).
#define ZEMRA_CODE_IMAGE(moduleName, registerTypes, ...)                                                               \
    ZEMRA_IMAGE_MANIFEST(moduleName __VA_OPT__(, ) __VA_ARGS__);                                                       \
    extern "C" [[gnu::visibility("default")]] int zemra_image_entry(ZemraImageErrorSink sink, void *context) {         \
        return ::zemra::detail::RunImageEntry(zemra_image_manifest, registerTypes, sink, context);                     \
    }                                                                                                                  \
    static_assert(true)
