/*
 * Checks how resources are found by name under one folder and turned into text, bytes, data assets
 * or scenes. Each test writes small files below a streaming-assets folder and loads them back
 * through the Resources functions. Failures come in three kinds that callers must tell apart: a
 * missing asset gives an empty result, a broken one gives an empty result and a logged error, and
 * an empty or unsafe name throws. The folder setting is shared by the process, which is why its
 * reset has a test too.
 */
#include "zemra/platform/engine/resources.h"

#include "support/app_folders.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::AppFolders;
using test::WriteFile;

// The defaults differ from the values in the test's asset file, so a field that was not read would
// show.
struct BootSettings : DataAsset {
    std::string Version = "1.0.0";
    bool isHotUpdate = false;
};
// Registered but never written to a file; it serves as the wrong type to ask for.
struct OtherAsset : DataAsset {};

// Initialising this constant runs the registration before the tests start. The registered string
// is what an asset file gives as its class, and the field strings are its JSON keys.
const bool registered = [] {
    DataAssets::Register<BootSettings>("ResourcesTestBootSettings")
        .Field("Version", &BootSettings::Version)
        .Field("isHotUpdate", &BootSettings::isHotUpdate);
    DataAssets::Register<OtherAsset>("ResourcesTestOther");
    return true;
}();

class ResourcesTest : public testing::Test {
protected:
    AppFolders folders;
    // Spells out the default folder by hand instead of asking Resources for it, so the files land
    // where the default lookup has to find them.
    std::string Res(const std::string &name) const { return folders.StreamingAssets() + "/resources/" + name; }
};

TEST_F(ResourcesTest, TheFolderDefaultsToThePackagesResources) {
    EXPECT_EQ(Resources::Folder(), folders.StreamingAssets() + "/resources");
    // A trailing slash is dropped, and an empty string brings back the default. With the package
    // path empty as well there is no folder at all, and loading then gives nullopt instead of
    // throwing.
    Resources::SetFolder("/elsewhere/");
    EXPECT_EQ(Resources::Folder(), "/elsewhere");
    Resources::SetFolder("");
    Application::SetStreamingAssetsPath("");
    EXPECT_EQ(Resources::Folder(), "");
    EXPECT_EQ(Resources::LoadText("HotUpdateLang"), std::nullopt) << "no package, no resources";
}

TEST_F(ResourcesTest, LoadsTextAssetsByNameWithoutExtension) {
    WriteFile(Res("HotUpdateLang.json"), "\xEF\xBB\xBF{\"ZH_CN\": {}}");
    // The length of 5 is needed because the bytes contain a zero; without it the string would stop
    // after three. Text loses its byte order mark, while bytes keep theirs.
    WriteFile(Res("UI/Boot.bytes"), std::string("\xEF\xBB\xBF\0\1", 5));
    WriteFile(Res("Both.txt"), "txt");
    WriteFile(Res("Both.json"), "json");
    EXPECT_EQ(Resources::LoadText("HotUpdateLang"), "{\"ZH_CN\": {}}");
    EXPECT_EQ(Resources::LoadBytes("UI/Boot"), std::string("\xEF\xBB\xBF\0\1", 5));
    EXPECT_EQ(Resources::LoadText("Both"), "txt") << ".txt comes before .json";
    EXPECT_EQ(Resources::LoadText("Missing"), std::nullopt);
    // The folder exists, since Boot.bytes was written into it above.
    EXPECT_EQ(Resources::LoadText("UI"), std::nullopt) << "a folder is not an asset";
}

TEST_F(ResourcesTest, LoadsDataAssetsAsTheirRegisteredClass) {
    WriteFile(Res("GameConst.asset"),
              R"({"class": "ResourcesTestBootSettings", "fields": {"Version": "1.4.0", "isHotUpdate": true}})");
    auto settings = Resources::LoadData<BootSettings>("GameConst");
    ASSERT_TRUE(settings);
    // The name is taken from the asset's name, as the JSON holds none.
    EXPECT_EQ(settings->name, "GameConst");
    EXPECT_EQ(settings->Version, "1.4.0");
    EXPECT_TRUE(settings->isHotUpdate);

    settings->Version = "changed";
    EXPECT_EQ(Resources::LoadData<BootSettings>("GameConst")->Version, "1.4.0") << "each load is a fresh object";
    EXPECT_EQ(Resources::LoadData<OtherAsset>("GameConst"), nullptr) << "another class reads as null";
    EXPECT_EQ(Resources::LoadData<BootSettings>("Missing"), nullptr);
}

TEST_F(ResourcesTest, ABrokenDataAssetIsALoggedErrorNamingTheFile) {
    WriteFile(Res("Broken.asset"), R"({"class": "ResourcesTestBootSettings", "fields": {"isHotUpdate": "yes"}})");
    LogCapture log;
    EXPECT_EQ(Resources::LoadDataAsset("Broken"), nullptr);
    // The whole list is compared, so a second error would fail the test too. The message gives the
    // path to the bad field inside the JSON, not just the file.
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{"Resources: " + Res("Broken.asset") +
                                                                      ": fields.isHotUpdate: expected true or false"});
}

TEST_F(ResourcesTest, LoadsScenesAndABrokenOneIsALoggedErrorNamingTheFile) {
    WriteFile(Res("Boot.scene"), R"({"name": "Boot", "objects": [{"name": "StaticMain",
        "behaviours": [{"type": "StaticMain"}]}]})");
    WriteFile(Res("Broken.scene"), R"({"name": "Broken", "objects": [{"behaviours": []}]})");
    auto scene = Resources::LoadScene("Boot");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name, "Boot");
    // Stops the test here if the list is empty, because the next line indexes it.
    ASSERT_EQ(scene->objects.size(), 1u);
    EXPECT_EQ(scene->objects[0].behaviours.at(0).type, "StaticMain");
    EXPECT_EQ(Resources::LoadScene("Missing"), std::nullopt);
    // Capturing starts after the load of the missing scene, so the list below covers the broken
    // one alone.
    LogCapture log;
    EXPECT_EQ(Resources::LoadScene("Broken"), std::nullopt);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"Resources: " + Res("Broken.scene") + ": objects[0]: missing \"name\""});
}

TEST_F(ResourcesTest, EmptyAndUnsafeNamesAreMisuse) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Resources: empty asset name"},
        {"../secret", "Resources: unsafe asset name '../secret'"},
        {"/etc/passwd", "Resources: unsafe asset name '/etc/passwd'"},
        {"UI/../../x", "Resources: unsafe asset name 'UI/../../x'"},
    };
    for (const auto &[name, message] : cases) {
        // Each pass calls a single loader, so one that accepts a bad name cannot hide behind
        // another that throws. Four names and four loaders make 16 calls.
        for (int kind = 0; kind < 4; ++kind) {
            try {
                if (kind == 0) Resources::LoadText(name);
                if (kind == 1) Resources::LoadBytes(name);
                if (kind == 2) Resources::LoadDataAsset(name);
                if (kind == 3) Resources::LoadScene(name);
                // Reached only when the loader did not throw. It records a failure without leaving
                // the loop, so the remaining pairs still run.
                ADD_FAILURE() << "accepted '" << name << "'";
            } catch (const ZemraException &e) {
                EXPECT_EQ(e.Message(), message);
            }
        }
    }
}

TEST_F(ResourcesTest, TheFolderSettingIsResetBetweenTests) {
    Resources::SetFolder("/x");
    ResetForTests();
    EXPECT_NE(Resources::Folder(), "/x");
}

} // namespace
} // namespace zemra
