/*
 * Runs the texture loader and UIHelper on test content, covering asset references, font
 * registration and the filling of an object from a package item. Loading is asynchronous, so the
 * tests set a url and step through RunUntil before they look at the result. Ownership is read back
 * from the asset manager: the texture on show counts one reference, and a replaced, abandoned or
 * disposed one counts none.
 */
#include "zemra/ui/toolkit/external_texture_loader.h"

#include "support/recording_logger.h"
#include "ui/toolkit/ui_content.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/font.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "zemra/ui/toolkit/ui_helper.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class ExternalTextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(content.Initialize()); }
    // The probe takes a reference of its own by loading the key again, so it subtracts one and
    // gives it back before returning: a raw count of 2 means one other holder.
    static int32_t RefsOf(const std::string &key) {
        auto request = AssetManager::LoadAsset<Texture2D>(key);
        int32_t refs = request->RefCount() - 1;
        request->DecRef();
        return refs;
    }
    test::UIContent content;
};

class TestTextureLoader : public ExternalTextureLoader {
public:
    TestTextureLoader() = default;
};

TEST_F(ExternalTextureLoaderTest, AnAddressIsAnAssetKeyWhoseReferenceTheTextureHolds) {
    auto *loader = UIObject::New<TestTextureLoader>();
    loader->SetUrl("Extra/coin.png");
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return loader->Texture() != nullptr; }));
    EXPECT_EQ(loader->Texture()->Width(), 4);
    EXPECT_EQ(loader->Texture()->assetKey, "Extra/coin.png");
    EXPECT_EQ(RefsOf("Extra/coin.png"), 1);

    loader->SetUrl("Extra/gem.png");
    // The width tells the two textures apart (coin is 4, gem is 2). Waiting just for a non-null
    // texture could end while the coin is still on show.
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return loader->Texture() && loader->Texture()->Width() == 2; }));
    EXPECT_EQ(RefsOf("Extra/coin.png"), 0);
    EXPECT_EQ(RefsOf("Extra/gem.png"), 1);

    loader->SetUrl("Extra/none.png"); // a texture that fails to load
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return loader->LoadFailed(); }));
    // The failed load leaves no texture on show, and the one shown before it has lost its
    // reference.
    EXPECT_EQ(loader->Texture(), nullptr);
    EXPECT_EQ(RefsOf("Extra/gem.png"), 0);

    loader->SetUrl("Extra/coin.png");
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return loader->Texture() != nullptr; }));
    loader->Dispose();
    EXPECT_EQ(RefsOf("Extra/coin.png"), 0);
}

TEST_F(ExternalTextureLoaderTest, AnAnswerForAnAddressNoLongerShownGivesItsReferenceBack) {
    auto *loader = UIObject::New<TestTextureLoader>();
    loader->SetUrl("Extra/coin.png");
    loader->SetUrl(""); // changed before the answer
    // The condition is never true, so this runs on to its limit of 0.3 and gives a late answer
    // time to arrive before the checks.
    test::UIContent::RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(loader->Texture(), nullptr);
    EXPECT_EQ(RefsOf("Extra/coin.png"), 0);
}

TEST(UIHelperTest, FontsFromTheCatalogAndAMissingFontFallsBackWithOneWarning) {
    test::UIContent content;
    ASSERT_TRUE(content.Initialize());
    auto request = AssetManager::LoadAsset<Font>("Extra/title.ttf");
    ASSERT_TRUE(test::UIContent::RunUntil([&] { return request->IsDone(); }));
    auto font = request->ResultAs<Font>();
    ASSERT_NE(font, nullptr);
    UIHelper::RegisterFont("title", font, "Title", true);
    ASSERT_NE(UIFonts::Find("Title"), nullptr);
    // The family resolves to a name other than the one it was registered under.
    EXPECT_EQ(UIFonts::Resolve("Title"), "Shop Title");
    // ChangeFont replaces the earlier registration, so "Title" is gone once "Title2" exists.
    // UnregisterFont takes no name and removes the current one.
    UIHelper::ChangeFont("title2", font, "Title2");
    EXPECT_EQ(UIFonts::Find("Title"), nullptr);
    EXPECT_NE(UIFonts::Find("Title2"), nullptr);
    UIHelper::UnregisterFont();
    EXPECT_EQ(UIFonts::Find("Title2"), nullptr);
    FontHelper::RegisterFont("Body", font);
    EXPECT_NE(UIFonts::Find("Body"), nullptr);

    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    UIHelper::RegisterFont("gone", nullptr, "Gone", true); // the font asset did not load
    EXPECT_EQ(logger->Matching("warn:UIHelper.RegisterFont: font gone").size(), 1u);
    // The recording logger is taken off before LogCapture starts, because the next warning is
    // looked for in the engine's log.
    Logger::SetLogger(nullptr);
    LogCapture log;
    // Two lookups of the missing family both give the fallback, but only one warning is logged.
    EXPECT_EQ(UIFonts::Resolve("Gone"), UIFonts::FallbackFamily);
    EXPECT_EQ(UIFonts::Resolve("Gone"), UIFonts::FallbackFamily);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

class Filled : public UIComponent {
public:
    Filled() = default;
};

TEST(UIHelperTest, CreateObjectFillsAnExistingObjectFromAnItem) {
    UIPackage::AddPackage(R"({"name":"P","items":[{"name":"I","kind":"component","width":30,"children":[{"kind":"text","name":"t"}]}]})",
                          "", nullptr);
    EXPECT_TRUE(UIHelper::HasPackage("P"));
    EXPECT_FALSE(UIHelper::HasPackage("Q"));
    auto *obj = UIObject::New<Filled>();
    // An unknown package and an unknown item are both passed over without an exception, and the
    // object stays empty.
    UIHelper::CreateObject("Q", "I", obj);
    UIHelper::CreateObject("P", "Nope", obj);
    EXPECT_EQ(obj->NumChildren(), 0);
    UIHelper::CreateObject("P", "I", obj);
    EXPECT_NE(dynamic_cast<UIText *>(obj->GetChild("t")), nullptr);
    // The depth has to be back at zero after the fill, or later code would still seem to be inside
    // a construction.
    EXPECT_EQ(UIPackage::ConstructingDepth(), 0);
    // A null target is accepted; getting past this call is the whole check.
    UIHelper::CreateObject("P", "I", nullptr);
}

} // namespace
} // namespace zemra
