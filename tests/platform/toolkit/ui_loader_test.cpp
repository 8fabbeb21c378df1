#include "zemra/platform/toolkit/ui_loader.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "support/content_tree.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// The context refers to the local string, both as bytes and as owned storage, so that string has
// to live until DecodeAsset returns.
std::shared_ptr<const Texture2D> Png(int w, int h) {
    std::string owned = test::MakePng(w, h);
    AssetDecodeContext ctx{"t.png", owned, nullptr, &owned};
    return std::dynamic_pointer_cast<const Texture2D>(DecodeAsset("Texture2D", ctx, nullptr));
}

// Loads "ok:<key>" at once, "later:<key>" when told, anything else fails; records the frees.
class TestLoader : public UILoader {
public:
    // FreeExternal adds the bare key and the texture's release callback adds "released " plus the
    // key, so the order of the two steps can be checked.
    std::vector<std::string> freed;
    bool pending = false;
    // Answers under the fixed key "later", whatever address was asked for.
    void Finish() {
        pending = false;
        OnExternalLoadSuccess(MakeTexture("later"));
    }

protected:
    void LoadExternal() override {
        if (Url().rfind("ok:", 0) == 0) {
            OnExternalLoadSuccess(MakeTexture(Url()));
        } else if (Url().rfind("later:", 0) == 0) {
            pending = true;
        } else {
            OnExternalLoadFailed();
        }
    }
    void FreeExternal(UITexture &texture) override {
        // The key is noted before Dispose, because Dispose runs the release callback: "ok:a" comes
        // first, then "released ok:a".
        freed.push_back(texture.assetKey);
        texture.Dispose();
    }

private:
    std::shared_ptr<UITexture> MakeTexture(const std::string &key) {
        auto texture = std::make_shared<UITexture>(Png(4, 3), DestroyMethod::None);
        texture->assetKey = key;
        // The callback holds a plain pointer to the loader, so the loader must still be in memory
        // when the texture is released.
        texture->onRelease = [this](UITexture &t) { freed.push_back("released " + t.assetKey); };
        return texture;
    }
};

TEST(UILoaderTest, ExternalLoadsAreFreedWhenTheAddressChangesOrTheLoaderGoes) {
    auto *loader = UIObject::New<TestLoader>();
    loader->SetUrl("ok:a");
    ASSERT_NE(loader->Texture(), nullptr);
    EXPECT_EQ(loader->Width(), 4); // sized to the first image
    // A new address gives up the old texture even when the new load fails, which leaves the loader
    // with none.
    loader->SetUrl("bad");
    EXPECT_TRUE(loader->LoadFailed());
    EXPECT_EQ(loader->Texture(), nullptr);
    EXPECT_EQ(loader->freed, (std::vector<std::string>{"ok:a", "released ok:a"}));

    loader->SetUrl("later:b");
    loader->Dispose(); // the answer arrives after the loader is gone: freed at once
    loader->Finish();
    EXPECT_EQ(loader->freed.back(), "released later");
}

TEST(UILoaderTest, PackageAddressesAndTheBaseLoaderFailing) {
    // "star" is listed as a resource while the items are empty, so the address can name a resource
    // directly.
    UIPackage::AddPackage(R"({"name":"Icons","resources":[{"name":"star","ext":".png","type":"Texture2D"}],"items":[]})",
                          "", [](const std::string &, const std::string &, const std::string &) {
                              return UIResource{std::const_pointer_cast<Texture2D>(Png(8, 8)), DestroyMethod::None};
                          });
    auto *loader = UIObject::New<UILoader>();
    loader->SetUrl("ui://Icons/star");
    ASSERT_NE(loader->Texture(), nullptr);
    EXPECT_EQ(loader->Texture()->Width(), 8);
    loader->SetUrl("ui://Icons/moon");
    EXPECT_TRUE(loader->LoadFailed());
    loader->SetUrl("https://example.invalid/x.png"); // the base class loads nothing from outside
    EXPECT_TRUE(loader->LoadFailed());
}

} // namespace
} // namespace zemra
