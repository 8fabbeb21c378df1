/*
 * Serves assets out of one bundle by name. The reader finds the entry, reads its bytes and checks
 * them, then DecodeAsset builds the object, which _loaded keeps for later requests. A decoder can
 * call back into LoadAsset for a neighbouring asset, so nested calls share the map and the depth
 * counter.
 */
#include "zemra/platform/catalog/asset_bundle.h"

#include "zemra/platform/catalog/asset_kinds.h"

namespace zemra {

AssetBundle::AssetBundle(std::string bundleName, std::unique_ptr<BundleReader> reader)
    : _bundleName(std::move(bundleName)), _reader(std::move(reader)) {
    SetName(_bundleName);
    _loaded.reserve(_reader->Entries().size());
}

std::vector<std::string> AssetBundle::AssetNames() const {
    std::vector<std::string> names;
    for (const auto &e : _reader->Entries()) names.push_back(e.name);
    return names;
}

std::string AssetBundle::KindOf(const std::string &name) const {
    const BundleEntry *e = _reader->Find(name);
    return e ? e->kind : std::string();
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string &name, std::string *error) {
    if (auto it = _loaded.find(name); it != _loaded.end()) return it->second;
    const BundleEntry *entry = _reader->Find(name);
    if (!entry) {
        if (error) *error = "Bundle " + _bundleName + " has no asset " + name;
        return nullptr;
    }
    // Sprites pull their texture from the same bundle; a cycle of such references must end.
    if (_decodeDepth > 8) {
        if (error) *error = "Bundle " + _bundleName + ": references nested too deeply at " + name;
        return nullptr;
    }
    auto bytes = _reader->Read(*entry, error);
    if (!bytes) return nullptr;
    AssetDecodeContext ctx{
        name, *bytes, [this](const std::string &other, std::string *why) { return LoadAsset(other, why); }, &*bytes};
    // Counts decodes in progress: nine can be nested, and a tenth is refused by the check above.
    ++_decodeDepth;
    auto asset = DecodeAsset(entry->kind, ctx, error);
    --_decodeDepth;
    if (!asset) return nullptr;
    // Stored only after a successful decode, so a failed asset is tried again on the next request.
    _loaded.emplace(name, asset);
    return asset;
}

} // namespace zemra
