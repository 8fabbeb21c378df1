/*
 * Checks how raw bytes plus a kind name become typed assets, and which error text comes back when
 * they cannot. The tests feed small hand-made or encoded contents through DecodeAsset, cast the
 * result to the expected class and compare the facts it exposes. Rejected content gives a null
 * asset and a reason in the error string. Other tests cover typed data assets, the lookup of kinds
 * by type and file extension, and sprites, which are loaded through a bundle because they refer to
 * a texture stored beside them.
 */
#include "catalog_fixtures.h"

#include "zemra/base/type_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/animation_clip.h"
#include "zemra/platform/catalog/animation_controller.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/catalog/bundle_writer.h"
#include "zemra/platform/catalog/data_asset_content.h"
#include "zemra/platform/catalog/font.h"
#include "zemra/platform/catalog/material.h"
#include "zemra/platform/catalog/mesh.h"
#include "zemra/platform/catalog/object_template.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"

#include <gtest/gtest.h>

namespace kindtest {
// Target of the data asset test. Its fields are filled from JSON through the member pointers
// registered there, and the defaults stand for fields that are not given.
struct LoadConfig : zemra::DataAsset {
    std::string game;
    int count = 0;
};
} // namespace kindtest

namespace zemra {
namespace {

// Decodes one asset on its own: the last member of the context stays null. A failed decode returns
// null and leaves the reason in `error`.
std::shared_ptr<Asset> Decode(const std::string &kind, const std::string &name, const std::string &bytes,
                              std::string *error) {
    return DecodeAsset(kind, AssetDecodeContext{name, bytes, nullptr}, error);
}

// Also fails when the asset decodes but is of another class, because the cast then gives null. It
// uses EXPECT since gtest's ASSERT macros need a function that returns void.
template <typename T> std::shared_ptr<T> DecodeAs(const std::string &kind, const std::string &bytes) {
    std::string error;
    auto asset = std::dynamic_pointer_cast<T>(Decode(kind, "x", bytes, &error));
    EXPECT_TRUE(asset) << error;
    return asset;
}

TEST(AssetKindsTest, DecodesEveryBuiltinKindIntoItsFacts) {
    auto text = DecodeAs<TextAsset>("TextAsset", "hello");
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_EQ(text->Name(), "x");

    auto png = DecodeAs<Texture2D>("Texture2D", test::MakePng(3, 2));
    EXPECT_EQ(png->Width(), 3);
    EXPECT_EQ(png->Height(), 2);
    EXPECT_EQ(png->Format(), TextureFormat::RGBA32);
    EXPECT_EQ(png->Dimension(), TextureDimension::Tex2D);

    // One byte per Gray8 voxel, so 2 * 2 * 2 voxels take exactly the 8 bytes of the string.
    auto volume = DecodeAs<Texture3D>("Texture3D", Texture3D::Encode(2, 2, 2, TextureFormat::Gray8, "abcdefgh"));
    EXPECT_EQ(volume->Depth(), 2);
    EXPECT_EQ(volume->Pixels(), "abcdefgh");

    std::string pcm(4 * 100, '\0'); // 100 stereo 16-bit frames
    auto clip = DecodeAs<AudioClip>("AudioClip", AudioClip::EncodeWav(2, 50, 16, pcm));
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 50);
    // Samples are counted per channel: 400 bytes / (2 channels * 2 bytes) = 100, and at 50 per
    // second they last 2 s.
    EXPECT_EQ(clip->Samples(), 100);
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);

    auto anim = DecodeAs<AnimationClip>(
        "AnimationClip",
        R"({"frameRate": 60, "curves": [{"path": "Arm", "property": "x", "keys": [[0, 0], [2, 10]]}]})");
    EXPECT_FLOAT_EQ(anim->FrameRate(), 60);
    // The length is the time of the last key. Between keys the value is interpolated linearly, so
    // at 0.5 it is 10 * 0.5 / 2 = 2.5; past the last key it holds at 10.
    EXPECT_FLOAT_EQ(anim->Length(), 2);
    EXPECT_FLOAT_EQ(anim->Curves()[0].Evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(anim->Curves()[0].Evaluate(9), 10);

    auto controller = DecodeAs<AnimationController>(
        "AnimationController", R"({"states": [{"name": "Idle", "clip": "A/idle.anim"}, {"name": "Run"}],
                                   "transitions": [{"from": "Idle", "to": "Run", "trigger": "go"}]})");
    // The JSON names no default state, and the first one listed is taken. Next gives an empty
    // string when the state has no transition for the trigger, as for "Run" here.
    EXPECT_EQ(controller->DefaultState(), "Idle");
    EXPECT_EQ(controller->Next("Idle", "go"), "Run");
    EXPECT_EQ(controller->Next("Run", "go"), "");
    EXPECT_EQ(controller->States()[0].clip.key, "A/idle.anim");

    auto font = DecodeAs<Font>("Font", test::MakeFont("Zemra Sans"));
    EXPECT_EQ(font->FamilyName(), "Zemra Sans");

    auto mesh = DecodeAs<Mesh>("Mesh", Mesh::Encode({{0, 0, 0}, {2, 0, 0}, {0, 4, -2}}, {0, 1, 2}));
    EXPECT_EQ(mesh->Indices().size(), 3u);
    // The corners span 0..2 in x, 0..4 in y and -2..0 in z, which gives the centre (1, 2, -1) and
    // the size (2, 4, 2).
    EXPECT_EQ(mesh->GetBounds().center, (Vec3{1, 2, -1}));
    EXPECT_EQ(mesh->GetBounds().size, (Vec3{2, 4, 2}));

    auto material = DecodeAs<Material>(
        "Material", R"({"shader": "Unlit", "properties": {"_A": 0.5, "_C": [1, 0, 0, 1], "_T": {"$asset": "t.png"}}})");
    EXPECT_EQ(material->ShaderName(), "Unlit");
    // The JSON shape picks the variant member: a number becomes a float, an array a vector of
    // floats, and an object with "$asset" a reference. std::get throws if the wrong one was
    // chosen.
    EXPECT_EQ(std::get<float>(*material->Find("_A")), 0.5f);
    EXPECT_EQ(std::get<std::vector<float>>(*material->Find("_C")).size(), 4u);
    EXPECT_EQ(std::get<AssetReference>(*material->Find("_T")).key, "t.png");

    auto shader = DecodeAs<Shader>("Shader", R"({"name": "Unlit", "source": "void main() {}"})");
    EXPECT_EQ(shader->Source(), "void main() {}");

    auto prefab = DecodeAs<ObjectTemplate>("SceneObject",
                                           R"({"name": "Root", "behaviours": [{"type": "Spinner", "fields": {"speed": 2,
                           "icon": {"$asset": "UI/i.sprite", "kind": "Sprite"}}}],
                           "children": [{"name": "Child", "active": false}]})");
    const auto &root = prefab->Root();
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.behaviours[0].Find("speed")->value.ToInt32(), 2);
    // A field holding "$asset" is kept as a reference with its key and kind. Decoding the template
    // does not need the sprite to exist.
    EXPECT_EQ(root.behaviours[0].Find("icon")->reference, (AssetReference{"UI/i.sprite", "Sprite"}));
    EXPECT_FALSE(root.children[0].active);

    auto scene = DecodeAs<SceneAsset>("Scene", R"({"name": "Launch", "objects": [{"name": "A"}, {"name": "B"}]})");
    EXPECT_EQ(scene->SceneName(), "Launch");
    EXPECT_EQ(scene->Description().objects.size(), 2u);

    // The content is handed over as raw bytes, so even this arbitrary text decodes.
    auto package = DecodeAs<UIPackageAsset>("UIPackage", "desc");
    EXPECT_EQ(package->Bytes(), "desc");
}

TEST(AssetKindsTest, DataAssetsAreTypedThroughTheEngineRegistry) {
    // A static local is initialized once per process, so running the test repeatedly does not
    // register the class a second time.
    static const auto registered = DataAssets::Register<kindtest::LoadConfig>("KindTestLoadConfig")
                                       .Field("game", &kindtest::LoadConfig::game)
                                       .Field("count", &kindtest::LoadConfig::count);
    (void)registered;
    std::string error;
    auto data = std::dynamic_pointer_cast<DataAssetContent>(
        Decode("DataAsset", "Cfg/GameLoadConfig.asset",
               R"({"class": "KindTestLoadConfig", "fields": {"game": "g", "count": 3}})", &error));
    ASSERT_TRUE(data) << error;
    ASSERT_TRUE(data->As<kindtest::LoadConfig>());
    EXPECT_EQ(data->As<kindtest::LoadConfig>()->count, 3);
    // The object's name comes from the asset name without its folder and extension:
    // "Cfg/GameLoadConfig.asset" gives "GameLoadConfig".
    EXPECT_EQ(data->Data()->name, "GameLoadConfig");

    EXPECT_FALSE(Decode("DataAsset", "d.asset", R"({"class": "Nope", "fields": {}})", &error));
    EXPECT_NE(error.find("Bad DataAsset asset d.asset: "), std::string::npos);
    EXPECT_NE(error.find("Nope"), std::string::npos) << error;
    // The class is known here, but a string does not fit the int field, and the whole asset is
    // refused rather than left with a default count.
    EXPECT_FALSE(
        Decode("DataAsset", "d.asset", R"({"class": "KindTestLoadConfig", "fields": {"count": "x"}})", &error));
    const AssetKind *kind = AssetKinds::Find("DataAsset");
    EXPECT_TRUE(AssetKinds::Satisfies(*kind, std::type_index(typeid(DataAsset))));
}

TEST(AssetKindsTest, RejectsBadContentWithAReason) {
    struct Case {
        const char *kind;
        std::string bytes;
        const char *reason;
    };
    std::string png = test::MakePng(2, 2);
    std::string hugePng = png;
    // Offset 16 is the PNG width, after the 8-byte signature and the length and type of the first
    // chunk. The bytes FF FF FF 00 read as big-endian give 4294967040.
    test::PutLe(hugePng, 16, 0x00FFFFFF, 4); // width bytes are big-endian; any huge value will do
    // Each row breaks one rule and names a fragment of the expected message. The Texture3D row has
    // 5 bytes where 2 * 2 * 2 RGBA32 voxels need 32; the first Mesh row has one vertex but an
    // index of 5. The second Mesh row passes its length of 16 explicitly, because its zero bytes
    // would otherwise end the string early.
    Case cases[] = {
        {"Texture2D", "GIF89a", "not a PNG file"},
        {"Texture2D", hugePng, "image size out of range"},
        {"Texture3D", Texture3D::Encode(2, 2, 2, TextureFormat::RGBA32, "short"), "does not match its size"},
        {"AudioClip", "RIFF....WAVE", "no data chunk"},
        {"AudioClip", "OggS", "not a WAVE file"},
        {"AnimationClip", R"({"curves": [{"property": "x", "keys": [[1, 0], [0, 1]]}]})", "not in time order"},
        {"AnimationController", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
         "names an unknown state"},
        {"Font", "not a font at all", "not a TrueType or OpenType font"},
        {"Mesh", Mesh::Encode({{0, 0, 0}}, {0, 0, 5}), "index 5 past the vertices"},
        {"Mesh", std::string("ZMSH\1\0\0\0\xff\xff\xff\xff\0\0\0\0", 16), "counts do not match"},
        {"Material", R"({"shader": "S", "properties": {"_X": "text"}})", "is not a number, vector or asset reference"},
        {"Shader", R"({"source": ""})", "Bad Shader asset f: key 'name' not found"},
        {"SceneObject", R"({"name": "A", "behaviours": [{"fields": {}}]})", "key 'type' not found"},
        {"SceneObject", "{not json", "malformed JSON"},
        {"Scene", R"([1, 2])", "Bad Scene asset f: f: expected an object"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_FALSE(Decode(c.kind, "f", c.bytes, &error)) << c.kind;
        // Searches for a fragment, so wording around the reason may change. The rows that spell
        // out "asset f" rely on the name passed to Decode above.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.kind << ": " << error;
    }
}

TEST(AssetKindsTest, DeeplyNestedTemplatesAreRejected) {
    // Builds 70 nested objects around a leaf, 71 levels against the limit of 64. The brackets are
    // closed correctly, so the depth is what fails and not the JSON syntax.
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 70; ++i) deep += "]}";
    std::string error;
    EXPECT_FALSE(Decode("SceneObject", "deep.prefab", deep, &error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
}

TEST(AssetKindsTest, Texture2DDecodesPixelsOnDemand) {
    auto texture = DecodeAs<Texture2D>("Texture2D", test::MakePng(4, 3));
    auto pixels = texture->Pixels();
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->size(), 4u * 3 * 4);
    // Rows are stored one after another with 4 bytes per pixel: (2 * 4 + 3) * 4 = 44, the start of
    // the last pixel in the 48 bytes. The values below show that MakePng puts x in red, y in green
    // and 7 in blue.
    const uint8_t *p = &(*pixels)[(2 * 4 + 3) * 4]; // pixel (3, 2)
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 7);

    // Header facts are read at load; a damaged image body only shows when pixels are asked for.
    std::string broken = test::MakePng(4, 3);
    // The signature and the header chunk take 8 + 25 = 33 bytes, so 40 keeps the size readable and
    // cuts the file inside the following chunk.
    broken.resize(40);
    auto lazy = DecodeAs<Texture2D>("Texture2D", broken);
    std::string error;
    EXPECT_FALSE(lazy->Pixels(&error));
    EXPECT_NE(error.find("Cannot decode x"), std::string::npos);
}

TEST(AssetKindsTest, TypesAndExtensions) {
    const AssetKind *png = AssetKinds::Find("Texture2D");
    ASSERT_TRUE(png);
    EXPECT_TRUE(AssetKinds::Satisfies(*png, std::type_index(typeid(Texture))));
    // No requested type means that whatever kind is found will do. A base class such as Texture is
    // accepted too, while an unrelated class is not.
    EXPECT_TRUE(AssetKinds::Satisfies(*png, std::nullopt));
    EXPECT_FALSE(AssetKinds::Satisfies(*png, std::type_index(typeid(Sprite))));
    struct {
        const char *file;
        const char *kind;
    } table[] = {{"UI/Main/Main_fui.bytes", "TextAsset"},
                 {"a.PNG", "Texture2D"},
                 {"s.wav", "AudioClip"},
                 {"x.prefab", "SceneObject"},
                 {"Launch.scene", "Scene"},
                 {"m.fui", "UIPackage"},
                 {"f.otf", "Font"},
                 {"noext", ""},
                 {"a.unknown", ""}};
    // The extension is matched without regard to case, as "a.PNG" shows. A missing or unknown
    // extension gives an empty kind instead of an error.
    for (const auto &row : table) EXPECT_EQ(AssetKinds::KindForFile(row.file), row.kind) << row.file;
    // The name "TextAsset" is already taken by a built-in kind, and registering it again throws
    // instead of replacing the entry.
    EXPECT_THROW(AssetKinds::Register({"TextAsset", typeid(int), {}, nullptr, {}}), ZemraException);
}

TEST(AssetBundleTest, SpritesShareTheirBundlesTexture) {
    BundleWriter writer;
    writer.Add("atlas.png", "Texture2D", test::MakePng(8, 8));
    writer.Add("icon.sprite", "Sprite", R"({"texture": "atlas.png", "rect": [0, 0, 4, 4], "pivot": [0, 1]})");
    // The rect starts at 6 and is 4 wide, so it ends at 10, past the 8 pixel texture. The sprite
    // after it names itself as its texture; loading that one has to end in a failure rather than
    // recurse.
    writer.Add("bad.sprite", "Sprite", R"({"texture": "atlas.png", "rect": [6, 6, 4, 4]})");
    writer.Add("loop.sprite", "Sprite", R"({"texture": "loop.sprite", "rect": [0, 0, 1, 1]})");
    std::string error;
    AssetBundle bundle("ui.bundle", BundleReader::FromBytes(writer.Bytes(), "ui.bundle", &error));
    auto sprite = bundle.LoadAsset<Sprite>("icon.sprite", &error);
    ASSERT_TRUE(sprite) << error;
    // Compares pointers: the sprite holds the same texture object that the bundle returns for a
    // direct load. The repeated load of the sprite below likewise has to return the existing
    // instance.
    EXPECT_EQ(sprite->Texture(), bundle.LoadAsset<Texture2D>("atlas.png"));
    EXPECT_EQ(sprite->Pivot(), (Vec2{0, 1}));
    EXPECT_EQ(bundle.LoadAsset("icon.sprite"), sprite);
    EXPECT_FALSE(bundle.LoadAsset("bad.sprite", &error));
    EXPECT_NE(error.find("rect lies outside the texture"), std::string::npos) << error;
    EXPECT_FALSE(bundle.LoadAsset("loop.sprite", &error));
    EXPECT_EQ(bundle.KindOf("atlas.png"), "Texture2D");
}

} // namespace
} // namespace zemra
