/*
 * Maps asset kind names, C++ types and file extensions to each other and to decoders. One
 * process-wide table, filled with the built-in kinds on first use, stands behind every lookup, and
 * a lookup scans it in registration order. DecodeAsset joins the two halves: it finds the kind by
 * name and runs its decoder on the bytes.
 */
#include "zemra/platform/catalog/asset_kinds.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/animation_clip.h"
#include "zemra/platform/catalog/animation_controller.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/catalog/data_asset_content.h"
#include "zemra/platform/catalog/font.h"
#include "zemra/platform/catalog/material.h"
#include "zemra/platform/catalog/mesh.h"
#include "zemra/platform/catalog/object_template.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"

#include <algorithm>
#include <deque>

namespace zemra {
namespace {

// Find hands out pointers to the elements. Adding to the end of a deque leaves them valid, where a
// growing vector would move them; a reset clears the table and ends them.
struct Registry {
    std::deque<AssetKind> kinds; // stable addresses
};

// Each row gives name, type, further types it satisfies, decoder and extensions. AssetBundle has
// neither decoder nor extensions, so DecodeAsset rejects it and KindForFile does not return it.
std::vector<AssetKind> BuiltinKinds() {
    using T = std::type_index;
    return {
        {"TextAsset", typeid(TextAsset), {}, TextAsset::Decode, {".txt", ".bytes", ".json", ".csv", ".xml", ".lua"}},
        {"DataAsset", typeid(DataAssetContent), {T(typeid(DataAsset))}, DataAssetContent::Decode, {".asset"}},
        {"Texture2D", typeid(Texture2D), {T(typeid(Texture))}, Texture2D::Decode, {".png"}},
        {"Texture3D", typeid(Texture3D), {T(typeid(Texture))}, Texture3D::Decode, {".tex3d"}},
        {"Sprite", typeid(Sprite), {}, Sprite::Decode, {".sprite"}},
        {"AudioClip", typeid(AudioClip), {}, AudioClip::Decode, {".wav"}},
        {"AnimationClip", typeid(AnimationClip), {}, AnimationClip::Decode, {".anim"}},
        {"AnimationController", typeid(AnimationController), {}, AnimationController::Decode, {".controller"}},
        {"Font", typeid(Font), {}, Font::Decode, {".ttf", ".otf"}},
        {"Mesh", typeid(Mesh), {}, Mesh::Decode, {".mesh"}},
        {"Material", typeid(Material), {}, Material::Decode, {".mat"}},
        {"Shader", typeid(Shader), {}, Shader::Decode, {".shader"}},
        {"SceneObject", typeid(ObjectTemplate), {}, ObjectTemplate::Decode, {ObjectTemplate::FileExtension}},
        {"Scene", typeid(SceneAsset), {}, SceneAsset::Decode, {".scene"}},
        {"UIPackage", typeid(UIPackageAsset), {}, UIPackageAsset::Decode, {".fui"}},
        {"AssetBundle", typeid(AssetBundle), {}, nullptr, {}},
    };
}

Registry &Kinds() {
    static Registry registry;
    // Being a static, this registers the callback once. The callback drops added kinds and puts
    // the built-in ones back.
    static const bool registered = ResetRegistry::Register("AssetKinds", [] {
        registry.kinds.clear();
        for (auto &k : BuiltinKinds()) registry.kinds.push_back(std::move(k));
    });
    if (registry.kinds.empty()) {
        (void)registered;
        for (auto &k : BuiltinKinds()) registry.kinds.push_back(std::move(k));
    }
    return registry;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

// Only name and type must be unique. An extension may be claimed twice, and then the kind
// registered first wins in KindForFile.
void AssetKinds::Register(AssetKind kind) {
    if (Find(kind.name) || Find(kind.type)) throw ZemraException("asset kind registered twice: " + kind.name);
    Kinds().kinds.push_back(std::move(kind));
}

const AssetKind *AssetKinds::Find(const std::string &name) {
    for (const auto &k : Kinds().kinds)
        if (k.name == name) return &k;
    return nullptr;
}

const AssetKind *AssetKinds::Find(std::type_index type) {
    for (const auto &k : Kinds().kinds)
        if (k.type == type) return &k;
    return nullptr;
}

// Compares exact types and does not follow C++ inheritance, so a base type must be listed in
// alsoSatisfies. Asking for Texture accepts a Texture2D because its row lists Texture.
bool AssetKinds::Satisfies(const AssetKind &kind, std::optional<std::type_index> requested) {
    if (!requested || *requested == std::type_index(typeid(Asset)) || *requested == kind.type) return true;
    return std::find(kind.alsoSatisfies.begin(), kind.alsoSatisfies.end(), *requested) != kind.alsoSatisfies.end();
}

std::string AssetKinds::KindForFile(const std::string &fileName) {
    std::string lower = Lower(fileName);
    // UI package description files are text assets whose bytes go to the toolkit.
    if (lower.size() > 9 && lower.ends_with("_fui.bytes")) return "TextAsset";
    // The last dot decides, so "a.b.PNG" gives ".png" and Texture2D.
    auto dot = lower.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = lower.substr(dot);
    for (const auto &k : Kinds().kinds)
        if (std::find(k.extensions.begin(), k.extensions.end(), ext) != k.extensions.end()) return k.name;
    return {};
}

std::string AssetKinds::NameOf(std::type_index type) {
    // Texture and Asset are base types without a row in the built-in table, so they are named here
    // before the lookup.
    if (type == std::type_index(typeid(Texture))) return "Texture";
    if (type == std::type_index(typeid(Asset))) return "Asset";
    const AssetKind *k = Find(type);
    return k ? k->name : "<unknown>";
}

std::shared_ptr<Asset> DecodeAsset(const std::string &kind, const AssetDecodeContext &ctx, std::string *error) {
    const AssetKind *k = AssetKinds::Find(kind);
    if (!k || !k->decode) {
        if (error) *error = "Asset " + ctx.name + " has unknown kind " + kind;
        return nullptr;
    }
    // The decoder reports into a local text, so a decoder that fails without giving a reason still
    // yields a message with the kind and asset name.
    std::string why;
    auto asset = k->decode(ctx, &why);
    if (!asset && error) *error = why.empty() ? "Bad " + kind + " asset " + ctx.name : why;
    return asset;
}

} // namespace zemra
