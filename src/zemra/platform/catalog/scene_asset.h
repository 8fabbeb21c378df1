// Scenes shipped in bundles (".scene"): the engine's scene description document (see
// zemra/platform/engine/scene_description.h), read at load so a malformed scene fails the load;
// loading the scene hands the description to the engine's scene loader, which checks behaviour
// types and fields when it builds the scene. Immutable once decoded.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/engine/scene_description.h"

namespace zemra {

class SceneAsset : public Asset {
public:
    explicit SceneAsset(SceneDescription description) : _description(std::move(description)) {}
    const std::string &SceneName() const { return _description.name; }
    const SceneDescription &Description() const { return _description; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    SceneDescription _description;
};

} // namespace zemra
