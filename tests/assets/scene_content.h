// Content for the scene object pool and frame animation tests, built into the package and loaded
// through AssetManager: object templates addressed by template id ("Pool/7.prefab") and by address
// ("Pool/Enemy.prefab"), four sprite frames "FX/f0.sprite".."FX/f3.sprite" on one atlas, the
// animations "FX/Boom.asset" (the four frames) and "FX/Broken.asset" (a frame that does not
// exist), and "FX/Explosion.prefab" that plays Boom by itself.
#pragma once

#include "support/catalog_content.h"
#include "zemra/assets/asset_manager.h"

#include <functional>
#include <string>

namespace zemra::test {

class SceneContent : public CatalogContent {
public:
    SceneContent();
    // Loads a key of T through AssetManager and waits until it is done; true on success.
    template <typename T> static bool Load(const std::string &key);
    static bool LoadKey(const std::string &key, std::type_index type);
};

template <typename T> bool SceneContent::Load(const std::string &key) {
    return LoadKey(key, AssetManager::AssetTypeOf<T>());
}

} // namespace zemra::test
