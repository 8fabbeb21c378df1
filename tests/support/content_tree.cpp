/*
 * Builds the sample content for the tests: a PNG and a font are assembled in memory, then written
 * with small text and JSON files under one folder. The group description returned at the end names
 * the same relative paths, so a path changed in one place must change in the other. The data asset
 * class is registered during static initialization, before a test loads the asset that names it.
 */
#include "support/content_tree.h"

#include "support/temp_dir.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/engine/data_asset.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace zemra::test {

// The field names given here are the keys used under "fields" in GameLoadConfig.asset below.
const auto kLoadConfigRegistered = DataAssets::Register<SampleLoadConfig>("SampleLoadConfig")
                                       .Field("Name", &SampleLoadConfig::Name)
                                       .Field("SceneLabel", &SampleLoadConfig::SceneLabel);

std::string MakePng(int width, int height) {
    // The cast comes first so that the product is computed in size_t; a 16 by 8 image takes 512
    // bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a 16-wide image pixel (3, 2) starts at (2 * 16 + 3) * 4 = 140. Coordinates are
            // cut to one byte, so x = 256 gives 0 again.
            uint8_t *p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer this call just reports the size needed; the second call writes into a
    // string of that size. The stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

namespace {
// Appends the low n bytes of v, highest first, as TrueType stores numbers: 0x0409 with n = 2 adds
// 0x04, then 0x09.
void Be(std::string &s, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
} // namespace

std::string MakeFont(const std::string &family) {
    std::string utf16;
    for (unsigned char c : family) Be(utf16, c, 2); // ASCII families only
    std::string name;
    Be(name, 0, 2);
    Be(name, 1, 2);
    // The text starts after the 6-byte table header and its single 12-byte record.
    Be(name, 6 + 12, 2);
    Be(name, 3, 2), Be(name, 1, 2), Be(name, 0x409, 2), Be(name, 1, 2);
    Be(name, uint32_t(utf16.size()), 2), Be(name, 0, 2);
    name += utf16;
    std::string font;
    Be(font, 0x00010000, 4);
    Be(font, 1, 2), Be(font, 16, 2), Be(font, 0, 2), Be(font, 0, 2);
    font += "name";
    Be(font, 0, 4);
    // The table follows the 12-byte file header and one 16-byte directory entry, at 28. "Sample
    // Sans" gives 22 text bytes, a 40-byte table and a 68-byte file.
    Be(font, 12 + 16, 4);
    Be(font, uint32_t(name.size()), 4);
    return font + name;
}

std::string WriteSampleContent(const std::filesystem::path &folder) {
    namespace fs = std::filesystem;
    auto put = [&](const std::string &path, const std::string &bytes) {
        fs::create_directories((folder / path).parent_path());
        WriteFile(folder / path, bytes);
    };
    put("UI/Main/Main_fui.bytes", "main package description");
    put("UI/Main/Main_atlas0.png", MakePng(16, 8));
    // The sprite covers the left half of the 16 by 8 atlas written just before.
    put("UI/Main/icon.sprite", R"({"texture": "UI/Main/Main_atlas0.png", "rect": [0, 0, 8, 8]})");
    put("UI/Main/x.bytes", std::string(3000, 'x'));
    put("Audio/click.wav", AudioClip::EncodeWav(1, 8000, 16, std::string(1600, '\0')));
    put("Scenes/Launch.scene", R"({"name": "Launch", "objects": [{"name": "Root",
        "behaviours": [{"type": "Spinner", "fields": {"speed": 3}}]}]})");
    put("Shared/font.ttf", MakeFont("Sample Sans"));
    put("Shared/plain.mat", R"({"shader": "Unlit", "properties": {"_Alpha": 1}})");
    put("Shared/config.txt", "shared text");
    put("Shared/GameLoadConfig.asset",
        R"({"class": "SampleLoadConfig", "fields": {"Name": "Sample", "SceneLabel": "Launch"}})");
    put("Packs/1/big.bytes", std::string(5000, 'p'));
    return R"({
        "groups": [
            {"name": "ui_main", "include": ["UI/**", "Audio/*"], "remote": true, "labels": ["ui"],
             "folderKeys": true, "dependsOn": ["shared"]},
            {"name": "shared", "include": ["Shared/*"], "labels": ["shared"],
             "addresses": {"Shared/GameLoadConfig.asset": "GameLoadConfig"}},
            {"name": "scenes", "include": ["Scenes/*.scene"], "remote": true,
             "addresses": {"Scenes/Launch.scene": "Launch"}},
            {"name": "pack", "include": ["Packs/1/**"], "onDemandPack": 1, "labels": ["pack1"]}
        ]
    })";
}

} // namespace zemra::test
