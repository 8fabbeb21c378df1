/*
 * Defines the shared settings with their start values, empty except for FixAot, and a reset hook
 * that restores them.
 */
#include "zemra/boot/hot_update_const_config.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/hotcode/aot_modules.h"

namespace zemra {
namespace {

// Serves both the static initialiser and the reset, so the two cannot drift apart. The lookup
// result is dereferenced directly, so each name must exist in the module table.
std::vector<std::string> DefaultFixAot() {
    std::vector<std::string> names;
    for (const char *module : {"Zemra.Tasks.Catalog", "Zemra.SignIn", "Zemra.Store"})
        names.emplace_back(FindAotModule(module)->fileName);
    return names;
}

} // namespace

std::string HotUpdateConstConfig::CDN;
std::string HotUpdateConstConfig::Version;
std::string HotUpdateConstConfig::UpdateListPublicKey;
std::vector<std::string> HotUpdateConstConfig::FixAot = DefaultFixAot();
std::shared_ptr<StringPlayerPreSaveData> HotUpdateConstConfig::LocalOpenId;

// Each call replaces the object; a reference from an earlier call stays valid only while someone
// else shares the old one.
StringPlayerPreSaveData &HotUpdateConstConfig::CreateLocalOpenId() {
    LocalOpenId = std::make_shared<StringPlayerPreSaveData>(LocalOpenIdKey, "");
    return *LocalOpenId;
}

namespace {

const bool registered = ResetRegistry::Register("HotUpdateConstConfig", [] {
    HotUpdateConstConfig::CDN.clear();
    HotUpdateConstConfig::Version.clear();
    HotUpdateConstConfig::UpdateListPublicKey.clear();
    HotUpdateConstConfig::FixAot = DefaultFixAot();
    HotUpdateConstConfig::LocalOpenId.reset();
});

} // namespace

} // namespace zemra
