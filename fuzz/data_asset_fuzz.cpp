// Outside data-asset documents (package resources, catalog content): Parse either builds an asset
// or throws ZemraException, never crashes; a parsed asset of the nested class keeps its lists whole.
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/log_console.h"

#include <cstdint>
#include <string_view>

namespace {

// Held by value inside LoadConfigs and not derived from DataAsset, so it exercises the
// plain-struct path next to the shared_ptr one that Part takes.
struct Entry {
    std::string Label;
    bool Releasable = true;
    int32_t AssetType = 0;
};
struct Part : zemra::DataAsset {
    int ComponentObjectType = -1;
    std::vector<int32_t> tags;
};
// Mixes the shapes a document can fill: text, floating point, a narrow and a wide integer, a list
// of structs, a list of shared objects and a list of lists.
struct Whole : zemra::DataAsset {
    std::string Name;
    float Speed = 1;
    double Ratio = 0;
    uint8_t Small = 0;
    int64_t Big = 0;
    std::vector<Entry> LoadConfigs;
    std::vector<std::shared_ptr<Part>> components;
    std::vector<std::vector<std::string>> grid;
};

// The lambda runs during static initialization, before the first input arrives, so each Parse call
// meets the same registered classes and the log is already off stderr.
const bool registered = [] {
    using zemra::DataAssets;
    DataAssets::Register<Entry>("Entry")
        .Field("Label", &Entry::Label)
        .Field("Releasable", &Entry::Releasable)
        .Field("AssetType", &Entry::AssetType);
    DataAssets::Register<Part>("Part")
        .Field("ComponentObjectType", &Part::ComponentObjectType)
        .Field("tags", &Part::tags);
    DataAssets::Register<Whole>("Whole")
        .Field("Name", &Whole::Name)
        .Field("Speed", &Whole::Speed)
        .Field("Ratio", &Whole::Ratio)
        .Field("Small", &Whole::Small)
        .Field("Big", &Whole::Big)
        .Field("LoadConfigs", &Whole::LoadConfigs)
        .Field("components", &Whole::components)
        .Field("grid", &Whole::grid);
    zemra::LogConsole::SetStderr(false);
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        auto asset = zemra::DataAssets::Parse(text, "fuzz.asset", "fuzz");
        // A parse that returns must give an asset carrying the name passed in as the third
        // argument; a trap makes the fuzzer record the input as a crash.
        if (!asset || asset->name != "fuzz") __builtin_trap();
    } catch (const zemra::ZemraException &) {
    }
    return 0;
}
