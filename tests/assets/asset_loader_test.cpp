/*
 * Tests AssetLoader, which loads a list of entries through AssetManager and reports progress per
 * entry and one result for the whole run. The fixture builds and initializes real content, and the
 * tests step frames until the result arrives. They pin down the order of callbacks, the list of
 * failed entries that a retry works from, and the silence of a loader that was reset or destroyed
 * during a load.
 */
#include "zemra/assets/asset_loader.h"

#include "asset_content.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/catalog/texture.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::AssetContent;

AssetLoadConfig Entry(std::string label, AssetType type, bool multi = false, bool releasable = true) {
    AssetLoadConfig config;
    config.Label = std::move(label);
    // GetAssetType turns the enum value into the optional type that the entry stores; an entry
    // left without one counts as failed when loaded.
    config.AssetType = AssetManager::GetAssetType(type);
    config.MultiAsset = multi;
    config.Releasable = releasable;
    return config;
}

class AssetLoaderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_content.Initialize()); }
    AssetContent _content;
};

TEST_F(AssetLoaderTest, LoadsTheListWithProgressAndReportsSuccess) {
    AssetLoader loader;
    std::vector<std::string> order;
    auto own = Entry("items", AssetType::TextAsset, true);
    own.Completed = [&](AssetRequest &r) {
        order.push_back("entry");
        EXPECT_EQ(r.Results().size(), 2u);
    };
    loader.AddLoadConfig(own);
    loader.AddLoadConfig({Entry("Kinds/text.txt", AssetType::TextAsset), Entry("Kinds/image.png", AssetType::Texture2D)});
    // One entry added alone and two added as a list.
    EXPECT_EQ(loader.AssetConfigCount(), 3);
    EXPECT_EQ(loader.PercentComplete(), 0.0f);
    std::vector<float> progress;
    std::optional<bool> result;
    loader.StartLoad(
        [&](bool ok) {
            order.push_back("done");
            result = ok;
        },
        [&](float p) { progress.push_back(p); });
    // StartLoad returns with the work still under way; results arrive during later frames.
    EXPECT_FALSE(loader.IsDone());
    ASSERT_TRUE(AssetContent::RunUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(loader.IsDone());
    // One progress call for each of the three entries, the last reporting 1.
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(order.front(), "entry");
    EXPECT_EQ(order.back(), "done");
    EXPECT_EQ(loader.PercentComplete(), 1.0f); // the run's list is cleared: counted as complete
    // Multi entries default to the dynamic map here: a release reaches them.
    auto items = AssetManager::LoadAssets("items", typeid(TextAsset));
    // One reference is the loader's and one comes from the call above. Had the loader filed the
    // entry in the static map, this would be a separate request with a count of 1.
    EXPECT_EQ(items->RefCount(), 2);
}

TEST_F(AssetLoaderTest, FailedEntriesAreKeptAndRetriedAlone) {
    AssetLoader loader;
    int entryCalls = 0;
    auto missing = Entry("Later/new.txt", AssetType::TextAsset);
    missing.Completed = [&](AssetRequest &) { ++entryCalls; }; // only on success
    std::vector<AssetLoadConfig> configs = {Entry("Kinds/text.txt", AssetType::TextAsset), missing};
    // An entry without a type (a configuration index outside the list) fails like a load.
    AssetLoadConfig untyped;
    // The key is valid and loads in the first entry, so the missing type alone makes this one
    // fail.
    untyped.Label = "Kinds/text.txt";
    configs.push_back(untyped);
    std::vector<bool> results;
    loader.Load(configs, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(AssetContent::RunUntil([&] { return !results.empty(); }));
    // Two failures still give a single callback with a single false.
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(loader.FailedConfigCount(), 2);
    EXPECT_EQ(entryCalls, 0);

    // Retried: both fail again and are listed again; the loaded entry is not loaded twice.
    auto text = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    // Includes the reference just taken, so an unchanged count after the retry shows that the
    // successful entry was left alone.
    int before = text->RefCount();
    // The retry reports through the callback once given to Load, which adds a second element to
    // results.
    loader.RetryLoad();
    EXPECT_FALSE(loader.IsDone());
    ASSERT_TRUE(AssetContent::RunUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), false);
    EXPECT_EQ(loader.FailedConfigCount(), 2);
    EXPECT_EQ(text->RefCount(), before);

    // Reset keeps the failed list; with nothing failing a retry reports success at once.
    loader.Reset();
    EXPECT_EQ(loader.AssetConfigCount(), 0);
    EXPECT_EQ(loader.FailedConfigCount(), 2);
    AssetLoader clean;
    bool cleanResult = false;
    // With an empty list the callback runs inside StartLoad, so no frame is stepped before the
    // check.
    clean.StartLoad([&](bool ok) { cleanResult = ok; });
    EXPECT_TRUE(cleanResult);
    EXPECT_TRUE(clean.IsDone());
    cleanResult = false;
    // A null callback is accepted, both here and by the retry that follows.
    clean.StartLoad(nullptr);
    clean.RetryLoad();
    EXPECT_TRUE(clean.IsDone());
}

TEST_F(AssetLoaderTest, AResetOrDestroyedLoaderHearsNothingOfItsEarlierRun) {
    int calls = 0;
    {
        AssetLoader gone;
        // The loader goes out of scope while its load is running; the completion must not reach
        // the captured callback.
        gone.Load({Entry("Kinds/text.txt", AssetType::TextAsset)}, [&](bool) { ++calls; });
    }
    AssetLoader loader;
    loader.Load({Entry("Items/a.txt", AssetType::TextAsset)}, [&](bool) { ++calls; });
    // Reset comes before any frame, so the first run is abandoned unfinished.
    loader.Reset();
    loader.Load({Entry("Items/b.txt", AssetType::TextAsset), Entry("Kinds/image.png", AssetType::Texture2D)},
                [&](bool ok) {
                    calls += 10;
                    EXPECT_TRUE(ok);
                });
    ASSERT_TRUE(AssetContent::RunUntil([&] { return loader.IsDone(); }));
    // Extra frames let a late completion show itself: the abandoned runs would add 1 each to the
    // 10 of the last run.
    AssetContent::Tick(3);
    EXPECT_EQ(calls, 10);
}

} // namespace
} // namespace zemra
