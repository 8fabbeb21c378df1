/*
 * Loads packages from built bundles and checks the answers, the registered UIPackage and the
 * references left on the assets. SetUp only initializes the assets; the one test that needs
 * windows starts the UI itself, with a loader that forwards to UIPackageLoader. The other tests
 * call UIPackageLoader directly, through LoadAndWait where they need the answers, and use RefsOf
 * to see whether a loader still holds its texture.
 */
#include "zemra/ui/toolkit/ui_package_loader.h"

#include "support/recording_logger.h"
#include "ui/toolkit/ui_content.h"
#include "ui/toolkit/window_fixture.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/toolkit/ui_image.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/ui/base/ui_constants.h"

namespace zemra {
namespace {

// The game's package loader: packages live under "UI/<name>".
class CatalogPackageLoader : public PackageLoaderBase {
protected:
    // The second argument is the folder, which is also the label that the package's assets were
    // built with.
    void Load(const std::string &packageName, std::function<void(bool)> complete) override {
        UIPackageLoader::LoadPackage(packageName, "UI/" + packageName, std::move(complete));
    }
    void BeginLoad() override {}
    void EndLoad() override {}
};

class UIPackageLoaderTest : public test::ToolkitWindowsFixture {
protected:
    void SetUp() override { ASSERT_TRUE(content.Initialize()); }

    // Loads a package and steps until it answered; the answers in order.
    std::vector<std::string> LoadAndWait(const std::string &name, int callers = 1) {
        // Shared with the callbacks, so one that arrives after the wait has timed out still writes
        // to a live vector.
        auto answers = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < callers; ++i)
            UIPackageLoader::LoadPackage(name, "UI/" + name, [answers, i](bool ok) {
                answers->push_back(std::to_string(i) + (ok ? ":true" : ":false"));
            });
        // On a timeout the answers received so far are returned, and the caller's comparison fails
        // instead of hanging.
        test::UIContent::RunUntil([&] { return answers->size() == static_cast<size_t>(callers); }, 10);
        return *answers;
    }

    // Counts the references others hold on an asset. The request made here adds one itself, so it
    // is subtracted and then given back: with one held by a loader the count reads 2 and the
    // result is 1.
    static int32_t RefsOf(const std::string &key) {
        auto request = AssetManager::LoadAsset<Texture2D>(key);
        int32_t refs = request->RefCount() - 1;
        request->DecRef();
        return refs;
    }

    test::UIContent content;
};

TEST_F(UIPackageLoaderTest, AWindowDefinedOnlyAsContentIsLoadedShownBoundAdaptedClickedAndRendered) {
    auto table = AssetManager::LoadAsset<TextAsset>("Extra/Bindings.bytes");
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return table->IsDone(); }));
    // A reference into the loaded asset, so the table request has to stay alive while the span is
    // read.
    const std::string &bytes = table->ResultAs<TextAsset>()->Bytes();
    UIClassHelper::Load(std::span(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    // Passing a loader leaves the fixture's own one null and skips its built-in binding table, so
    // the bindings can only come from the content loaded above.
    StartUI(1080, 2400, false, std::make_shared<CatalogPackageLoader>());

    WindowManager::ShowWindow("ShopWnd");
    // The fixture's Show cannot be used here, because it calls Answer on the memory loader, which
    // is null.
    ASSERT_TRUE(test::UIContent::RunUntil([] { return WindowManager::GetWindow("ShopWnd") != nullptr; }));
    auto shop = WindowManager::GetWindow<test::ShopWnd>("ShopWnd");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->closeBtn, shop->Find("closeBtn"));
    EXPECT_EQ(shop->cells.size(), 3u);
    auto *bg = dynamic_cast<UIImage *>(shop->Find("bg"));
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->Texture(), nullptr); // answered from the loaded assets
    // The width of the 8 x 8 atlas0.png that UIContent writes.
    EXPECT_EQ(bg->Texture()->Width(), 8);
    EXPECT_EQ(shop->adapterAtShow, (UIRect{0, 60, 1080, 2280}));

    for (auto [w, h] : {std::pair{1080, 2400}, {2400, 1080}, {1536, 2048}}) {
        Screen::SetSize(w, h);
        Engine::Step(0.016f);
        EXPECT_NEAR(shop->Width(), UIConstants::AdapterRect.width, 0.5);
        UIRenderer::RenderScreen().SavePng(
            ScreenFile("content-shop-" + std::to_string(w) + "x" + std::to_string(h) + ".png").string());
    }
    UIInput::ClickPath("Normal/ShopWnd/closeBtn");
    EXPECT_EQ(WindowManager::GetWindow("ShopWnd"), nullptr);
}

TEST_F(UIPackageLoaderTest, PrefixesAndResourceKeysFollowThePackageFolder) {
    // Nothing is loaded: the keys are derived from the name and folder alone.
    SinglePackageLoader loader("Main", "UI/Main");
    EXPECT_EQ(loader.AssetPrefix(), "UI/Main/");
    EXPECT_EQ(loader.PackagePrefix(), "UI/Main/Main_");
    EXPECT_EQ(loader.PackageConfigAssetKey(), "UI/Main/Main_fui.bytes");
    EXPECT_EQ(loader.ResourceKey("atlas0", ".png", "Texture2D"), "UI/Main/Main_atlas0.png");
    EXPECT_EQ(loader.ResourceKey("click", ".wav", "AudioClip"), "UI/Main/Main_click.wav");
    // Unlike the texture and the sound, this key has no "Main_" in front of the file name.
    EXPECT_EQ(loader.ResourceKey("x", ".bytes", "TextAsset"), "UI/Main/x.bytes");
}

TEST_F(UIPackageLoaderTest, CallersWhileLoadingShareOneLoadAndAFinishedPackageLoadsAgain) {
    // Both calls are made before the first step, so the second finds the load still running.
    EXPECT_EQ(LoadAndWait("Shop", 2), (std::vector<std::string>{"0:true", "1:true"}));
    EXPECT_NE(UIPackage::GetByName("Shop"), nullptr);
    EXPECT_EQ(RefsOf("UI/Shop/Shop_atlas0.png"), 1); // one reference, held by the loader
    SinglePackageLoader *first = UIPackageLoader::Find("Shop");
    EXPECT_EQ(LoadAndWait("Shop"), std::vector<std::string>{"0:true"});
    EXPECT_NE(UIPackageLoader::Find("Shop"), first);
    EXPECT_EQ(RefsOf("UI/Shop/Shop_atlas0.png"), 1); // the replaced loader gave its references back

    UIPackageLoader::RemovePackage("Shop", "UI/Shop");
    EXPECT_EQ(UIPackage::GetByName("Shop"), nullptr);
    EXPECT_EQ(UIPackageLoader::Find("Shop"), nullptr);
    EXPECT_EQ(RefsOf("UI/Shop/Shop_atlas0.png"), 0);
}

TEST_F(UIPackageLoaderTest, RemovingAPackageWhileItLoadsReleasesItWhenLoadingEndsWithoutAnswering) {
    bool answered = false;
    UIPackageLoader::LoadPackage("Shop", "UI/Shop", [&](bool) { answered = true; });
    // No step has run since the load began, so the loader must stay findable until loading ends.
    UIPackageLoader::RemovePackage("Shop", "UI/Shop");
    SinglePackageLoader *loader = UIPackageLoader::Find("Shop");
    ASSERT_NE(loader, nullptr);
    test::UIContent::RunUntil([&] { return !loader->IsLoading(); }, 10);
    // The condition is true at once, so each call is one short pass of AssetManager::Update; five
    // of them give a late answer the chance to show up.
    for (int i = 0; i < 5; ++i) test::UIContent::RunUntil([] { return true; });
    EXPECT_FALSE(answered);
    EXPECT_EQ(UIPackage::GetByName("Shop"), nullptr);
    EXPECT_EQ(RefsOf("UI/Shop/Shop_atlas0.png"), 0);
}

TEST_F(UIPackageLoaderTest, BadPackagesAnswerFalseAndAFolderWithoutDescriptionAnswersTrue) {
    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    EXPECT_EQ(LoadAndWait("Broken"), std::vector<std::string>{"0:false"});
    EXPECT_EQ(UIPackage::GetByName("Broken"), nullptr);
    // The one report names item 'B', which holds the unresolved child, rather than the absent
    // item.
    EXPECT_EQ(logger->Matching("UI package 'Broken', item 'B'").size(), 1u);
    // The label exists and covers readme.txt, so the folder is known and merely has no
    // description. "Nowhere" is no group's label, which makes it an error.
    EXPECT_EQ(LoadAndWait("Empty"), std::vector<std::string>{"0:true"});
    EXPECT_EQ(UIPackage::GetByName("Empty"), nullptr);
    EXPECT_EQ(LoadAndWait("Nowhere"), std::vector<std::string>{"0:false"});
    EXPECT_EQ(logger->Matching("UI package Nowhere: no assets under UI/Nowhere/").size(), 1u);
    Logger::SetLogger(nullptr);
}

} // namespace
} // namespace zemra
