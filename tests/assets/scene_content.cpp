/*
 * Builds a package of object templates, sprites and animations, and offers a blocking load for
 * keys in it. The constructor writes every file before BuildAndUse runs. LoadKey turns an
 * asynchronous AssetManager request into a plain yes or no.
 */
#include "scene_content.h"

#include "content-builder/content_builder.h"
#include "support/content_tree.h"
#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

namespace zemra::test {

namespace fs = std::filesystem;

SceneContent::SceneContent() {
    fs::path content = dir / "content";
    auto put = [&](const std::string &path, const std::string &bytes) {
        fs::create_directories((content / path).parent_path());
        WriteFile(content / path, bytes);
    };
    put("Pool/7.prefab", R"({"name": "Bullet", "behaviours": [{"type": "EntityLink"}, {"type": "SpriteRenderer"}],
        "children": [{"name": "Trail"}]})");
    put("Pool/Enemy.prefab", R"({"name": "Enemy"})");
    put("Pool/Ghost.prefab", R"({"name": "Ghost", "behaviours": [{"type": "SpriteRenderer"}]})");
    put("FX/atlas.png", MakePng(8, 2));
    // Frame i starts at x = 2 * i, so four 2x2 frames fill the 8x2 atlas: i = 3 gives [6, 0, 2,
    // 2].
    for (int i = 0; i < 4; ++i)
        put("FX/f" + std::to_string(i) + ".sprite",
            R"({"texture": "FX/atlas.png", "rect": [)" + std::to_string(2 * i) + R"(, 0, 2, 2]})");
    put("FX/Boom.asset", R"({"class": "FrameAnimationAsset", "fields": {"FrameInterval": 2, "Loop": false,
        "Frames": ["FX/f0.sprite", "FX/f1.sprite", "FX/f2.sprite", "FX/f3.sprite"]}})");
    // The first frame exists and the second is never written, so the bad reference comes after a
    // good one.
    put("FX/Broken.asset", R"({"class": "FrameAnimationAsset", "fields": {
        "Frames": ["FX/f0.sprite", "FX/missing.sprite"]}})");
    put("FX/Explosion.prefab", R"({"name": "Explosion", "behaviours": [{"type": "SpriteRenderer"},
        {"type": "FrameAnimation", "fields": {"AutoPlay": true, "AnimationAsset": {"$asset": "FX/Boom.asset"}}}]})");
    BuildAndUse(R"({"groups": [{"name": "scene", "include": ["Pool/*", "FX/*"]}]})");
}

bool SceneContent::LoadKey(const std::string &key, std::type_index type) {
    auto request = AssetManager::LoadAsset(key, type, true);
    // The condition itself calls Update, so the request can move on between two checks.
    bool done = StepUntil([&] {
        AssetManager::Update();
        return request->IsDone();
    });
    // A failed load also fails the running test, so don't use this for keys that are expected to
    // fail.
    EXPECT_TRUE(done && request->Succeed()) << key << ": " << request->Error();
    return done && request->Succeed();
}

} // namespace zemra::test
