/*
 * Brings code images into the process in two stages that share one static State. LoadMetadata
 * parses a small text file and records the module's name; LoadAssembly then refuses an image that
 * requires a module not in that set, so metadata has to be loaded first. An image passes from its
 * manifest checks through the ELF checks, a memory file and the probe process to dlopen and its
 * entry point. Once dlopen has succeeded, the outcome is kept under the image's name and answers
 * later loads of that name. A reset clears the metadata and settings but keeps those outcomes.
 */
#include "zemra/platform/hotcode/hot_code_runtime.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_registry.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/hotcode/code_image.h"
#include "zemra/platform/hotcode/detail/elf_section.h"
#include "zemra/platform/hotcode/detail/image_probe.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

namespace zemra {
namespace {

// One entry per image name, made only after dlopen succeeded. Earlier failures leave no entry, so
// the same name can be tried again, even with other bytes.
struct LoadedImage {
    std::string hash;
    std::string error; // empty when its entry point succeeded
};

struct State {
    IHotCodeRuntime *current = nullptr;
    // Unset means not searched for yet; an empty string means the search found nothing, and it is
    // not repeated until a reset.
    std::optional<std::string> probeProgram; // found on first use unless set
    double loadTimeLimit = HotCodeRuntime::DefaultLoadTimeLimit;
    // The transparent comparator lets IsMetadataLoaded look up a string_view without building a
    // string.
    std::set<std::string, std::less<>> metadata;
    // Images are never unloaded (their types stay registered), so this survives resets.
    std::unordered_map<std::string, LoadedImage> images;
};

State &TheState() {
    static State state;
    return state;
}

// After a reset an image loaded before is still reported as already loaded, while a new image
// needs its required metadata loaded again. The installed runtime is only forgotten, not deleted,
// since it is not owned.
[[maybe_unused]] const bool registered = ResetRegistry::Register("HotCodeRuntime", [] {
    TheState().current = nullptr;
    TheState().metadata.clear();
    TheState().probeProgram.reset();
    TheState().loadTimeLimit = HotCodeRuntime::DefaultLoadTimeLimit;
});

// Bounded by the capacity, so a field filled to its last byte without a terminator is not read
// past its end. The view points into the field and must not outlive the manifest.
std::string_view Name(const char *field, size_t capacity) { return std::string_view(field, strnlen(field, capacity)); }

// Copies the image's manifest section into `manifest`; returns the error, empty when it was read.
std::string ReadManifest(std::string_view image, ZemraImageManifest &manifest) {
    detail::ElfSection section = detail::FindElfSection(image, kImageManifestSection);
    if (!section.error.empty()) return section.error;
    // The exact size is required because the copy below fills the whole struct; copying also
    // avoids relying on the alignment of the section within the file.
    if (section.bytes.size() != sizeof(ZemraImageManifest)) return "its manifest has the wrong size";
    std::memcpy(&manifest, section.bytes.data(), sizeof manifest);
    if (Name(manifest.magic, sizeof manifest.magic) != kImageManifestMagic) return "its manifest is not one we read";
    return {};
}

// Checks the image's manifest against this process; returns the error, empty when it may load.
std::string CheckManifest(const ZemraImageManifest &manifest, const HotCodeRuntime &runtime) {
    if (Name(manifest.module, sizeof manifest.module).empty()) return "its manifest names no module";
    if (manifest.buildMode != HotCodeRuntime::ProcessBuildMode())
        return fmt::format("it was built with {} and this process uses {}",
                           HotCodeRuntime::BuildModeName(manifest.buildMode),
                           HotCodeRuntime::BuildModeName(HotCodeRuntime::ProcessBuildMode()));
    // The count comes from the file, so it is bounded before it is used as an index; 0 is valid
    // and means no requirements.
    if (manifest.requirementCount < 0 || manifest.requirementCount > 16) return "its manifest is damaged";
    for (int i = 0; i < manifest.requirementCount; ++i) {
        const auto &requirement = manifest.requirements[i];
        std::string_view name = Name(requirement.name, sizeof requirement.name);
        const AotModule *module = FindAotModule(name);
        if (!module || module->name != name)
            return fmt::format("it requires module {}, which is not an ahead-of-time module", name);
        if (requirement.abiVersion != module->abiVersion)
            return fmt::format("it was built against {} ABI {}, and this framework has ABI {}", name,
                               requirement.abiVersion, module->abiVersion);
        if (!runtime.IsMetadataLoaded(name))
            return fmt::format("it requires module {}, whose metadata was not loaded", name);
    }
    return {};
}

// Handed to the image's entry point with a std::string as context. The text is copied, the last
// message wins, and null becomes empty, which is later reported as "no reason given".
void CollectError(void *context, const char *message) { *static_cast<std::string *>(context) = message ? message : ""; }

// Writes the image into an anonymous memory file; returns its descriptor, or -1 with `error` set.
int WriteMemoryFile(const std::string &name, std::string_view bytes, std::string &error) {
    // The name only labels the memory file (in /proc/self/maps); the kernel caps it at 249 bytes.
    int fd = memfd_create(name.substr(0, 200).c_str(), MFD_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("memfd_create failed: {}", std::strerror(errno));
        return -1;
    }
    // A write may take only part of the bytes, so each round continues at `done`; a result of 0
    // counts as failure, or the loop could spin forever.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error = fmt::format("cannot write the memory file: {}", std::strerror(errno));
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(wrote);
    }
    return fd;
}

// Opens the memory file as a shared object; returns the handle, or null with `error` set (the
// descriptor is then closed).
void *OpenMemoryFile(int fd, std::string &error) {
    std::string path = fmt::format("/proc/self/fd/{}", fd);
    // RTLD_NOW resolves all symbols here, so a missing function fails the load instead of the
    // first call to it; RTLD_LOCAL keeps the image's symbols from resolving references in objects
    // loaded later.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        error = why ? why : "dlopen failed";
        ::close(fd);
        return nullptr;
    }
    // The descriptor stays open for the process, as the image does: the loader knows the image by
    // the path "/proc/self/fd/N", and a later image opened under a reused N would be taken for it.
    return handle;
}

} // namespace

std::string ToString(MetadataLoadResult result) {
    switch (result) {
    case MetadataLoadResult::Ok:
        return "Ok";
    case MetadataLoadResult::BadImage:
        return "BadImage";
    case MetadataLoadResult::NotImplemented:
        return "NotImplemented";
    case MetadataLoadResult::AotModuleNotFound:
        return "AotModuleNotFound";
    case MetadataLoadResult::OnlyAotModulesSupported:
        return "OnlyAotModulesSupported";
    case MetadataLoadResult::AlreadyLoaded:
        return "AlreadyLoaded";
    case MetadataLoadResult::InvalidMode:
        return "InvalidMode";
    case MetadataLoadResult::BadDebugSymbols:
        return "BadDebugSymbols";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

IHotCodeRuntime &HotCodeRuntime::Current() {
    IHotCodeRuntime *current = TheState().current;
    return current ? *current : Real();
}

void HotCodeRuntime::SetCurrent(IHotCodeRuntime *runtime) { TheState().current = runtime; }

// The object has no fields of its own: its methods work on TheState(), so a second instance would
// share the same metadata and images.
HotCodeRuntime &HotCodeRuntime::Real() {
    static HotCodeRuntime runtime;
    return runtime;
}

// An empty path counts as set: the search is skipped and the probe step then refuses images as
// having no probe program.
void HotCodeRuntime::SetProbeProgram(std::string path) { TheState().probeProgram = std::move(path); }

void HotCodeRuntime::SetLoadTimeLimit(double seconds) {
    // Zero, negative and NaN values all fail the comparison and give the default; -1 becomes 10 s.
    TheState().loadTimeLimit = seconds > 0 ? seconds : DefaultLoadTimeLimit;
}

int HotCodeRuntime::ProcessBuildMode() { return ZEMRA_BUILD_MODE; }

std::string HotCodeRuntime::BuildModeName(int mode) {
    switch (mode) {
    case 0: return "no sanitizer";
    case 1: return "the address sanitizer";
    case 2: return "the thread sanitizer";
    default: return fmt::format("an unknown build mode ({})", mode);
    }
}

// Only the section, its size and its magic are checked, so an image with another build mode or
// unmet requirements is still described. `error` may be null.
std::optional<CodeImageInfo> HotCodeRuntime::Inspect(std::string_view image, std::string *error) {
    ZemraImageManifest manifest;
    if (std::string why = ReadManifest(image, manifest); !why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return CodeImageInfo{std::string(Name(manifest.module, sizeof manifest.module)), manifest.buildMode};
}

bool HotCodeRuntime::IsMetadataLoaded(std::string_view module) const { return TheState().metadata.count(module) != 0; }

// Accepts text such as "zemra-aot-metadata 1", "module core", "abi 3", one per line. The mode is
// checked but not stored, so both valid modes have the same effect.
MetadataLoadResult HotCodeRuntime::LoadMetadata(std::string_view bytes, MetadataMode mode) {
    if (mode != MetadataMode::Consistent && mode != MetadataMode::Superset) return MetadataLoadResult::InvalidMode;
    // Refusals made through this helper are logged; InvalidMode and AlreadyLoaded are returned
    // without a warning.
    auto refuse = [](MetadataLoadResult result, const std::string &why) {
        LogConsole::Warning(fmt::format("supplementary metadata refused ({}): {}", ToString(result), why));
        return result;
    };
    std::istringstream in{std::string(bytes)};
    std::string line;
    auto next = [&] {
        if (!std::getline(in, line)) return false;
        if (line.ends_with('\r')) line.pop_back(); // written on Windows
        return true;
    };
    if (!next() || !line.starts_with("zemra-aot-metadata "))
        return refuse(MetadataLoadResult::BadImage, "not a metadata file");
    // The prefix is 19 characters long, so "zemra-aot-metadata 2" is reported as version "2".
    // Testing the prefix first separates an unread version from a file of another kind.
    if (line != "zemra-aot-metadata 1")
        return refuse(MetadataLoadResult::NotImplemented, "unknown format version: " + line.substr(19));
    std::string module;
    int abi = -1;
    bool haveAbi = false;
    // The two fields may come in either order, blank lines are skipped, and a repeated field
    // replaces the earlier one.
    while (next()) {
        if (line.starts_with("module ")) {
            module = line.substr(7);
        } else if (line.starts_with("abi ")) {
            auto text = std::string_view(line).substr(4);
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), abi);
            // The whole text must be a number: "3x" parses as 3 but stops early and is rejected,
            // as is " 3". A bad later line also cancels an earlier good one.
            haveAbi = ec == std::errc() && end == text.data() + text.size();
        } else if (!line.empty()) {
            return refuse(MetadataLoadResult::BadImage, "unexpected line: " + line.substr(0, 80));
        }
    }
    if (module.empty() || !haveAbi) return refuse(MetadataLoadResult::BadImage, "the module or its ABI is missing");
    const AotModule *aot = FindAotModule(module);
    if (!aot || aot->name != module) {
        if (TypeRegistry::FindModule(module))
            return refuse(MetadataLoadResult::OnlyAotModulesSupported, module + " is not an ahead-of-time module");
        return refuse(MetadataLoadResult::AotModuleNotFound, "no module " + module);
    }
    if (abi != aot->abiVersion)
        return refuse(
            MetadataLoadResult::BadImage,
            fmt::format("{} metadata is for ABI {}, and this framework has ABI {}", module, abi, aot->abiVersion));
    // Inserted only after every check, so the set holds just modules whose ABI matched, and a
    // damaged second file reports its own fault rather than AlreadyLoaded.
    if (!TheState().metadata.insert(module).second) return MetadataLoadResult::AlreadyLoaded;
    return MetadataLoadResult::Ok;
}

CodeLoadResult HotCodeRuntime::LoadAssembly(const std::string &name, std::string_view bytes) {
    CodeLoadResult result;
    auto fail = [&](const std::string &why) {
        result.error = fmt::format("code image {}: {}", name, why);
        return result;
    };
    auto &images = TheState().images;
    std::string hash = Md5::Hex(bytes);
    // Runs before any check, so a repeated load neither probes nor calls the entry point again. An
    // image whose entry point failed returns its recorded error each time, and different bytes
    // under that name stay refused for the life of the process.
    if (auto found = images.find(name); found != images.end()) {
        if (found->second.hash != hash)
            return fail("another image of this name is already loaded (code cannot be replaced in a running process)");
        if (!found->second.error.empty()) return fail(found->second.error);
        result.ok = true;
        result.alreadyLoaded = true;
        return result;
    }

    ZemraImageManifest manifest;
    if (std::string why = ReadManifest(bytes, manifest); !why.empty()) return fail(why);
    if (std::string why = CheckManifest(manifest, *this); !why.empty()) return fail(why);

    // Must come before the probe and dlopen, because the loader maps segments and follows tables
    // using the offsets tested here.
    if (std::string why = detail::CheckElfLoadable(bytes); !why.empty()) return fail(why);

    std::string error;
    // The probe and dlopen use this same memory file, so the bytes tried out are the bytes loaded.
    int fd = WriteMemoryFile(name, bytes, error);
    if (fd < 0) return fail(error);
    auto &state = TheState();
    if (!state.probeProgram) state.probeProgram = detail::FindProbeProgram();
    if (std::string why = detail::ProbeImage(fd, *state.probeProgram, state.loadTimeLimit); !why.empty()) {
        ::close(fd);
        return fail(why);
    }
    void *handle = OpenMemoryFile(fd, error);
    // No close here: OpenMemoryFile has already closed the descriptor on failure, unlike
    // ProbeImage, which leaves it to the caller.
    if (!handle) return fail(error);
    auto entry = reinterpret_cast<ZemraImageEntry>(dlsym(handle, kImageEntrySymbol));
    // From here on the image stays mapped: its constructors have run and may have registered
    // something, even if it then fails.
    LoadedImage &loaded = images[name];
    loaded.hash = hash;
    if (!entry) {
        loaded.error = fmt::format("it does not export the entry point {}", kImageEntrySymbol);
        return fail(loaded.error);
    }
    try {
        // The return value alone decides: a message reported along with 0 is ignored. `error` is
        // still empty at this point, so a text found in it came from the entry point.
        if (entry(&CollectError, &error) != 0)
            loaded.error = fmt::format("its entry point failed: {}", error.empty() ? "no reason given" : error);
    } catch (const std::exception &e) {
        loaded.error = fmt::format("its entry point threw: {}", e.what());
    } catch (...) {
        loaded.error = "its entry point threw an unknown exception";
    }
    if (!loaded.error.empty()) return fail(loaded.error);
    result.ok = true;
    return result;
}

} // namespace zemra
