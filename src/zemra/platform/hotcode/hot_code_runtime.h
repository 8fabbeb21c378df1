// The hot-code runtime: supplementary metadata for the ahead-of-time modules (kAotModules), then
// code images loaded from bytes, each checked before any of its code runs. Images stay loaded for
// the process. Failures come back as codes and error texts, never as exceptions. Main thread only;
// the checks are below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemra {

// Result codes of a supplementary-metadata load; their names appear in the code stage's message.
enum class MetadataLoadResult : int32_t {
    Ok = 0,
    BadImage = 1,                // not a metadata file, or one for another ABI version
    NotImplemented = 2,          // a metadata format version this runtime does not read
    AotModuleNotFound = 3,       // names no module of this process
    OnlyAotModulesSupported = 4, // names a module that is not an ahead-of-time one
    AlreadyLoaded = 5,
    InvalidMode = 6,
    BadDebugSymbols = 7, // never returned here (metadata files carry no symbols); fakes may
};
std::string ToString(MetadataLoadResult result);

enum class MetadataMode : int32_t {
    Consistent = 0, // the hot code references exactly what the module has
    Superset = 1,   // the hot code may reference a superset of it (the mode the boot uses)
};

// What a code image's manifest says, read without loading the image.
struct CodeImageInfo {
    std::string module;
    int buildMode = 0; // the sanitizer it was built with, as ProcessBuildMode() numbers them
};

struct CodeLoadResult {
    bool ok = false;
    bool alreadyLoaded = false;
    std::string error; // names the image
};

class IHotCodeRuntime {
public:
    virtual ~IHotCodeRuntime() = default;
    virtual MetadataLoadResult LoadMetadata(std::string_view bytes, MetadataMode mode) = 0;
    virtual CodeLoadResult LoadAssembly(const std::string &name, std::string_view bytes) = 0;
};

// Images are written to an anonymous memory file and opened as shared objects; their entry point
// registers their module and types. The checks: ELF for this machine whose segments and dynamic
// section lie inside the file, a manifest, the same build mode as the process, and for every
// module it requires loaded metadata of the same ABI version; then the image is loaded once in a
// probe process that must neither crash nor hang. Loading the same name and hash again is a no-op reported as already loaded; another hash is
// refused.
class HotCodeRuntime : public IHotCodeRuntime {
public:
    // The runtime the boot uses: the real one unless a test installed another.
    static IHotCodeRuntime &Current();
    // Installs a runtime (not owned) until the statics are reset; null restores the real one.
    static void SetCurrent(IHotCodeRuntime *runtime);
    static HotCodeRuntime &Real();

    MetadataLoadResult LoadMetadata(std::string_view bytes, MetadataMode mode) override;
    CodeLoadResult LoadAssembly(const std::string &name, std::string_view bytes) override;

    bool IsMetadataLoaded(std::string_view module) const;

    // An image is first loaded by the probe program in a process of its own, which must finish
    // within the time limit (a setting; 10 s by default).
    static constexpr double DefaultLoadTimeLimit = 10;
    static void SetLoadTimeLimit(double seconds);
    // The probe program; by default zemra-image-probe beside this executable or in ../bin from it.
    static void SetProbeProgram(std::string path);
    // The sanitizer this build uses (0 none, 1 address, 2 thread); images must match it.
    static int ProcessBuildMode();
    // "no sanitizer", "the address sanitizer", "the thread sanitizer", for messages.
    static std::string BuildModeName(int mode);
    // Reads an image's manifest (ELF for this machine, our manifest section) without running any of
    // it; nullopt with `error` set when the bytes are not a code image we read.
    static std::optional<CodeImageInfo> Inspect(std::string_view image, std::string *error);
};

} // namespace zemra
