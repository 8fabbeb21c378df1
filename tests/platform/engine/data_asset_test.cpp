/*
 * Checks how DataAssets builds C++ objects from JSON text. Sample types are registered before
 * main, with chained Field calls that tie a JSON name to a member. Parse then picks the type by
 * "class", fills the members named under "fields" and leaves the others at their defaults. Types
 * derived from DataAsset can stand at the top or inline in a field, while a plain record such as
 * SampleEntry occurs only inside another asset. The registry is shared by the tests, so the one
 * that registers a class again has to restore it.
 */
#include "zemra/platform/engine/data_asset.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Shapes like the ones the framework ships: a flat settings asset, an asset with a list of plain
// records, and a list of polymorphic inline assets.
struct SampleSettings : DataAsset {
    // Several defaults in this struct differ from zero or empty, so a field that was left alone
    // can be told from one that was cleared.
    bool IsDev = false;
    std::string Version = "1.0.0";
    bool ShowLog = true;
    float Scale = 1.5f;
    double Ratio = 0.25;
    int64_t Big = 0;
    uint8_t Small = 0;
};

// The values have gaps, so reading 8 as Font shows that the number itself is used and not the
// position in the list.
enum class SampleKind : int32_t { None = 0, Texture = 3, Font = 8 };

// Not derived from DataAsset, which is why a document with this class at the top is refused as
// unknown even though the name is registered.
struct SampleEntry {
    std::string Label;
    bool Releasable = true;
    SampleKind AssetType = SampleKind::None;
};

struct SampleLoadConfig : DataAsset {
    std::string Name;
    std::vector<SampleEntry> LoadConfigs;
    std::vector<int32_t> Tags;
    std::vector<std::string> Names;
};

struct SampleComponent : DataAsset {
    int ComponentObjectType = -1;
};
struct SampleMove : SampleComponent {
    float Speed = 1;
};
struct SampleEntity : DataAsset {
    // Pointers to the base let one list hold different classes as well as null entries.
    std::vector<std::shared_ptr<SampleComponent>> components;
    std::shared_ptr<SampleComponent> main;
};

// Kept apart from the other registrations because the last test needs to run it a second time.
void RegisterSampleSettings() {
    DataAssets::Register<SampleSettings>("SampleSettings")
        .Field("IsDev", &SampleSettings::IsDev)
        .Field("Version", &SampleSettings::Version)
        .Field("ShowLog", &SampleSettings::ShowLog)
        .Field("Scale", &SampleSettings::Scale)
        .Field("Ratio", &SampleSettings::Ratio)
        .Field("Big", &SampleSettings::Big)
        .Field("Small", &SampleSettings::Small);
}

// The lambda runs during static initialisation, before any test can parse; the bool only gives it
// something to initialise.
const bool registered = [] {
    RegisterSampleSettings();
    DataAssets::Register<SampleEntry>("SampleEntry")
        .Field("Label", &SampleEntry::Label)
        .Field("Releasable", &SampleEntry::Releasable)
        .Field("AssetType", &SampleEntry::AssetType);
    DataAssets::Register<SampleLoadConfig>("SampleLoadConfig")
        .Field("Name", &SampleLoadConfig::Name)
        .Field("LoadConfigs", &SampleLoadConfig::LoadConfigs)
        .Field("Tags", &SampleLoadConfig::Tags)
        .Field("Names", &SampleLoadConfig::Names);
    DataAssets::Register<SampleComponent>("SampleComponent")
        .Field("ComponentObjectType", &SampleComponent::ComponentObjectType);
    // The inherited field is named again here, as part of this class's own list.
    DataAssets::Register<SampleMove>("SampleMove")
        .Field("ComponentObjectType", &SampleComponent::ComponentObjectType)
        .Field("Speed", &SampleMove::Speed);
    DataAssets::Register<SampleEntity>("SampleEntity")
        .Field("components", &SampleEntity::components)
        .Field("main", &SampleEntity::main);
    return true;
}();

// The cast gives null when the document produced another type, which is why the callers check the
// pointer first. Errors in the document still arrive as exceptions.
template <typename T> std::shared_ptr<T> ParseAs(const std::string &text, const std::string &name = "a") {
    return std::dynamic_pointer_cast<T>(DataAssets::Parse(text, "test.asset", name));
}

TEST(DataAssetsTest, FieldsLeftOutKeepTheirDefaults) {
    // There is no "fields" object at all, which is allowed. The asset's name comes from the
    // argument and not from the document.
    auto asset = ParseAs<SampleSettings>(R"({"class": "SampleSettings"})", "GameSettings");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->name, "GameSettings");
    EXPECT_FALSE(asset->IsDev);
    EXPECT_EQ(asset->Version, "1.0.0");
    EXPECT_TRUE(asset->ShowLog);
    EXPECT_EQ(asset->Scale, 1.5f);
}

TEST(DataAssetsTest, ReadsEveryFieldKind) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so Big would come out wrong if it
    // were read through floating point. 255 is the largest value for Small, and Scale shows that a
    // whole number is accepted for a float.
    auto asset = ParseAs<SampleSettings>(R"({"class": "SampleSettings", "fields": {
        "IsDev": true, "Version": "2.1.0", "Scale": 3, "Ratio": 0.1, "Big": 9007199254740993, "Small": 255}})");
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->IsDev);
    EXPECT_EQ(asset->Version, "2.1.0");
    EXPECT_EQ(asset->Scale, 3.0f);
    EXPECT_EQ(asset->Ratio, 0.1);
    EXPECT_EQ(asset->Big, 9007199254740993);
    EXPECT_EQ(asset->Small, 255);
}

TEST(DataAssetsTest, ReadsListsOfRecordsNumbersAndTexts) {
    // The first record gives only its label and so shows that defaults also apply inside lists;
    // the second one changes all three fields.
    auto asset = ParseAs<SampleLoadConfig>(R"({"class": "SampleLoadConfig", "fields": {
        "Name": "Game", "LoadConfigs": [{"Label": "ui"}, {"Label": "font", "Releasable": false, "AssetType": 8}],
        "Tags": [1, -2], "Names": ["A", "世界"]}})");
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->LoadConfigs.size(), 2u);
    EXPECT_EQ(asset->LoadConfigs[0].Label, "ui");
    EXPECT_TRUE(asset->LoadConfigs[0].Releasable);
    EXPECT_EQ(asset->LoadConfigs[1].AssetType, SampleKind::Font);
    EXPECT_FALSE(asset->LoadConfigs[1].Releasable);
    EXPECT_EQ(asset->Tags, (std::vector<int32_t>{1, -2}));
    EXPECT_EQ(asset->Names, (std::vector<std::string>{"A", "世界"}));
}

TEST(DataAssetsTest, InlineAssetsKeepTheirClassAndName) {
    // The list mixes a derived class, the base class and null. Inline assets carry their name in
    // the document, unlike the top one, and the second has no fields and so keeps -1.
    auto entity = ParseAs<SampleEntity>(R"({"class": "SampleEntity", "fields": {"components": [
        {"class": "SampleMove", "name": "Move", "fields": {"Speed": 4, "ComponentObjectType": 2}},
        {"class": "SampleComponent", "name": "Base"}, null], "main": null}})");
    ASSERT_TRUE(entity);
    ASSERT_EQ(entity->components.size(), 3u);
    auto move = std::dynamic_pointer_cast<SampleMove>(entity->components[0]);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->name, "Move");
    EXPECT_EQ(move->Speed, 4.0f);
    EXPECT_EQ(move->ComponentObjectType, 2);
    EXPECT_EQ(entity->components[1]->name, "Base");
    EXPECT_EQ(entity->components[1]->ComponentObjectType, -1);
    EXPECT_EQ(entity->components[2], nullptr);
    EXPECT_EQ(entity->main, nullptr);
}

TEST(DataAssetsTest, BadDocumentsNameTheSourceAndThePlace) {
    // A message consists of the source, the path to the value and the reason, with list positions
    // counted from 0: a bad label in the second record is at "fields.LoadConfigs[1].Label". The
    // range rows lie just outside a uint8_t with 256 and -1, and beyond an int64_t with
    // 18446744073709551615, which is 2^64 - 1.
    const std::pair<const char *, const char *> cases[] = {
        {"{", "test.asset: not JSON"},
        {"[]", "test.asset: no \"class\" at the top"},
        {R"({"class": "Nope"})", "test.asset: unknown data asset class 'Nope'"},
        {R"({"class": "SampleEntry"})", "test.asset: unknown data asset class 'SampleEntry'"},
        {R"({"class": 5})", "test.asset: class: expected a string"},
        {R"({"class": "SampleSettings", "fields": []})", "test.asset: fields: expected an object"},
        {R"({"class": "SampleSettings", "fields": {"IsDev": 1}})", "test.asset: fields.IsDev: expected true or false"},
        {R"({"class": "SampleSettings", "fields": {"Version": null}})",
         "test.asset: fields.Version: expected a string"},
        {R"({"class": "SampleSettings", "fields": {"Small": 256}})", "test.asset: fields.Small: 256 is out of range"},
        {R"({"class": "SampleSettings", "fields": {"Small": -1}})", "test.asset: fields.Small: -1 is out of range"},
        {R"({"class": "SampleSettings", "fields": {"Big": 1.5}})", "test.asset: fields.Big: expected a whole number"},
        {R"({"class": "SampleSettings", "fields": {"Big": 18446744073709551615}})",
         "test.asset: fields.Big: 18446744073709551615 is out of range"},
        {R"({"class": "SampleSettings", "fields": {"Scale": "x"}})", "test.asset: fields.Scale: expected a number"},
        {R"({"class": "SampleLoadConfig", "fields": {"LoadConfigs": [{}, {"Label": 3}]}})",
         "test.asset: fields.LoadConfigs[1].Label: expected a string"},
        {R"({"class": "SampleLoadConfig", "fields": {"Tags": {}}})", "test.asset: fields.Tags: expected a list"},
        {R"({"class": "SampleEntity", "fields": {"main": {"class": "SampleSettings"}}})",
         "test.asset: fields.main: the asset is not a SampleComponent"},
        {R"({"class": "SampleEntity", "fields": {"components": [{"name": "x"}]}})",
         "test.asset: fields.components[0]: no field \"class\""},
    };
    for (const auto &[text, message] : cases) {
        try {
            DataAssets::Parse(text, "test.asset");
            // ADD_FAILURE does not leave the test, so the remaining cases are still checked when
            // one document is wrongly accepted.
            ADD_FAILURE() << "accepted " << text;
        } catch (const ZemraException &e) {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
}

TEST(DataAssetsTest, UnknownFieldsAreSkippedWithAWarning) {
    LogCapture log;
    // One unknown key stands beside "fields" and one inside it. The misspelt key must not reach
    // Version, which keeps its default.
    auto asset = ParseAs<SampleSettings>(R"({"class": "SampleSettings", "extra": 1, "fields": {"Versoin": "x"}})");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Version, "1.0.0");
    // The order is part of the check: the warning about the field comes first, although "extra"
    // stands earlier in the text.
    EXPECT_EQ(
        log.Messages(LogLevel::Warning),
        (std::vector<std::string>{"Data asset test.asset: fields.Versoin is not a field of SampleSettings; ignored",
                                  "Data asset test.asset: extra is not part of a data asset document; ignored"}));
}

TEST(DataAssetsTest, ANameTakenByAnotherTypeIsRefused) {
    EXPECT_TRUE(DataAssets::IsRegistered("SampleSettings"));
    // The same name for the same type is accepted; only a different type is refused.
    EXPECT_NO_THROW(DataAssets::Register<SampleSettings>("SampleSettings").Field("IsDev", &SampleSettings::IsDev));
    try {
        DataAssets::Register<SampleMove>("SampleSettings");
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_EQ(e.Message(), "Data asset class 'SampleSettings' is already registered for another type");
    }
    // Put the full field list back for the other tests of this binary.
    RegisterSampleSettings();
}

} // namespace
} // namespace zemra
