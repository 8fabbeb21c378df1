// The registry of asset kinds: for each kind name found in catalogs and bundle indexes
// ("TextAsset", "Texture2D", ...) its C++ type (the resource type of "load as T" and "locate as
// T"), the base types it also satisfies (a Texture2D is a Texture), its decoder and its default
// file extensions for the content builder. The built-in kinds are always there; a game may add
// its own (they are dropped by the test reset). Main thread only.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <optional>
#include <typeindex>
#include <vector>

namespace zemra {

using AssetDecoder = std::function<std::shared_ptr<Asset>(const AssetDecodeContext &, std::string *error)>;

struct AssetKind {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::type_index> alsoSatisfies;
    AssetDecoder decode;                 // null for kinds not stored inside bundles (AssetBundle)
    std::vector<std::string> extensions; // lower case, with the dot: ".png"
};

class AssetKinds {
public:
    // Adds a kind; a name or type registered twice throws ZemraException.
    static void Register(AssetKind kind);
    static const AssetKind *Find(const std::string &name);
    static const AssetKind *Find(std::type_index type);
    // Whether assets of `kind` can be handed out as `requested` (null means any type).
    static bool Satisfies(const AssetKind &kind, std::optional<std::type_index> requested);
    // The kind a content file gets by default ("x_fui.bytes" is a TextAsset, "a.png" a
    // Texture2D); empty when no kind claims the extension.
    static std::string KindForFile(const std::string &fileName);
    // The kind name for a type, or "<unknown>" (for messages).
    static std::string NameOf(std::type_index type);
};

// Decodes `bytes` as an asset of the named kind (used by the builder to check content).
std::shared_ptr<Asset> DecodeAsset(const std::string &kind, const AssetDecodeContext &ctx, std::string *error);

} // namespace zemra
