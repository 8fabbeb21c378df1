/*
 * Writes one small sample file for each kind of content, then has the whole folder built and put
 * to use. The constructor finishes the tree before it calls BuildAndUse. PublishGame and CdnBundle
 * read what that build left under out/cdn/addressable, so they work on built files and not on the
 * sources. PublishGame may be called again for further versions of the same built catalog.
 */
#include "asset_content.h"

#include "support/content_tree.h"
#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/mesh.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

namespace zemra::test {

namespace fs = std::filesystem;

namespace {

void Put(const fs::path &folder, const std::string &path, const std::string &bytes) {
    fs::create_directories((folder / path).parent_path());
    WriteFile(folder / path, bytes);
}

// Only "ui" goes without "remote", which keeps it out of the CDN tree. The scenes get short
// addresses, so Scenes/Level.scene is asked for as "Level".
const char *kDescription = R"({
    "groups": [
        {"name": "kinds", "include": ["Kinds/*"], "remote": true, "labels": ["kinds"]},
        {"name": "items", "include": ["Items/*"], "remote": true, "labels": ["items"]},
        {"name": "scenes", "include": ["Scenes/*"], "remote": true,
         "addresses": {"Scenes/Level.scene": "Level", "Scenes/Menu.scene": "Menu"}},
        {"name": "extra", "include": ["Extra/*"], "remote": true, "labels": ["extra"]},
        {"name": "ui", "include": ["UI/*"], "labels": ["ui"]}
    ]
})";

} // namespace

AssetContent::AssetContent() {
    fs::path content = dir / "content";
    Put(content, "Kinds/text.txt", "plain text");
    Put(content, "Kinds/config.asset",
        R"({"class": "SampleLoadConfig", "fields": {"Name": "Sample", "SceneLabel": "Level"}})");
    Put(content, "Kinds/image.png", MakePng(4, 2));
    // Gray8 takes one byte per texel, so a 1x1x2 volume needs exactly the two bytes "ab".
    Put(content, "Kinds/volume.tex3d", Texture3D::Encode(1, 1, 2, TextureFormat::Gray8, "ab"));
    // The rectangle covers the left half of the 4x2 image written above.
    Put(content, "Kinds/icon.sprite", R"({"texture": "Kinds/image.png", "rect": [0, 0, 2, 2]})");
    // At 16 bits and one channel, 160 zero bytes are 80 samples, which is 10 ms of silence at 8000
    // Hz.
    Put(content, "Kinds/click.wav", AudioClip::EncodeWav(1, 8000, 16, std::string(160, '\0')));
    Put(content, "Kinds/walk.anim", R"({"frameRate": 30, "curves": []})");
    Put(content, "Kinds/hero.controller", R"({"states": [{"name": "Idle"}]})");
    Put(content, "Kinds/font.ttf", MakeFont("Asset Sans"));
    Put(content, "Kinds/cube.mesh", Mesh::Encode({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    Put(content, "Kinds/plain.mat", R"({"shader": "Unlit", "properties": {}})");
    Put(content, "Kinds/unlit.shader", R"({"name": "Unlit", "source": "void main() {}"})");
    Put(content, "Kinds/enemy.prefab", R"({"name": "Enemy"})");
    Put(content, "Items/a.txt", "item a");
    Put(content, "Items/b.txt", "item b");
    Put(content, "Scenes/Level.scene", R"({"name": "Level", "objects": [{"name": "LevelRoot"}]})");
    Put(content, "Scenes/Menu.scene", R"({"name": "Menu", "objects": [{"name": "MenuRoot"}]})");
    Put(content, "Extra/big.bytes", std::string(4000, 'e'));
    Put(content, "UI/Main.fui", "main package");
    Put(content, "UI/local.txt", "local text");

    // The server is a member and so already constructed when this body runs; the base class
    // constructor could not have used it.
    BuildAndUse(kDescription, &server);
}

void AssetContent::PublishGame(const std::string &version, const std::string &versionJson) {
    fs::path android = dir / "out" / "cdn" / "Android";
    fs::create_directories(android);
    // Version "1.2" gives catalog_1.2.json. Without overwrite_existing, publishing the same
    // version twice would throw.
    fs::copy_file(dir / "out" / "cdn" / "addressable" / "catalog.json", android / ("catalog_" + version + ".json"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "out" / "cdn" / "addressable" / "catalog.hash", android / ("catalog_" + version + ".hash"),
                  fs::copy_options::overwrite_existing);
    // One version.json serves the whole folder, while the catalogs of earlier versions stay beside
    // the new one.
    WriteFile(android / "version.json", versionJson);
}

std::string AssetContent::CdnBundle(const std::string &name) const {
    return ReadFile(dir / "out" / "cdn" / "addressable" / name);
}

} // namespace zemra::test
